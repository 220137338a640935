#pragma once
// Helpers for the desktop services' tests: temporary folders, a fake zenity, and polling.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace quorane::testing_desktop {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorane-dsvc-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Polls `done` until it is true or `seconds` have passed; returns its last value.
inline bool waitFor(const std::function<bool()>& done, double seconds = 10, const std::function<void()>& step = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (step) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Keeps the lines it is given (from any thread).
class CapturingLog final : public platform::Log {
public:
    void line(const std::string& text) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(text);
    }
    bool contains(const std::string& part) const {
        std::lock_guard lock(mutex_);
        for (auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A stand-in for zenity: records its arguments (NUL-separated) in DIR/zenity.args, prints DIR/zenity.answer
// and exits with the status in DIR/zenity.exit (0 when absent).
class FakeZenity {
public:
    explicit FakeZenity(const std::string& dir) : dir_(dir) {
        std::ofstream script(path());
        script << "#!/bin/sh\n"
               << "d=\"$(dirname \"$0\")\"\n"
               << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$d/zenity.args\"\n"
               << "[ -f \"$d/zenity.answer\" ] && cat \"$d/zenity.answer\"\n"
               << "if [ -f \"$d/zenity.exit\" ]; then exit \"$(cat \"$d/zenity.exit\")\"; fi\n"
               << "exit 0\n";
        script.close();
        std::filesystem::permissions(path(), std::filesystem::perms::owner_all);
    }
    std::string path() const { return dir_ + "/zenity"; }
    void answer(const std::string& text, int exitCode = 0) const {
        std::ofstream(dir_ + "/zenity.answer") << text;
        std::ofstream(dir_ + "/zenity.exit") << exitCode;
    }
    std::vector<std::string> args() const {
        std::ifstream in(dir_ + "/zenity.args", std::ios::binary);
        std::vector<std::string> out;
        std::string a;
        while (std::getline(in, a, '\0')) out.push_back(a);
        return out;
    }

private:
    std::string dir_;
};

}  // namespace quorane::testing_desktop
