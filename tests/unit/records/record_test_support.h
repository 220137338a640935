/*
 * Turns annotated hex text into bytes and gives record tests a folder and a log of their own.
 * hexStream loads a whole data file and hands its text to hexBytes, which walks it token by token
 * and calls itself for the inside of a repeat. Malformed text or an absent file is reported as a
 * non-fatal test failure that carries the stream's name, and the caller still receives the bytes
 * read up to then. ScratchDir ties its folder to its own lifetime, and MemoryLog keeps the lines
 * in the order they arrive.
 */
#pragma once
// Helpers of the record tests: the hand-written streams of tests/data/records, a scratch folder, a log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace quorane::records_test {

// Parses an annotated hex stream: hex byte pairs, "quoted UTF-8 text", # comments, and { ... }*N for the
// bytes of the braces repeated N times.
inline platform::Bytes hexBytes(const std::string& text, const std::string& name) {
    platform::Bytes out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '"') {
            // The bytes between the quotes are copied as they are, without escapes, so a text
            // cannot hold a quote itself.
            const auto end = text.find('"', i + 1);
            EXPECT_NE(end, std::string::npos) << name << ": unterminated text";
            if (end == std::string::npos) break;
            out.insert(out.end(), text.begin() + std::ptrdiff_t(i + 1), text.begin() + std::ptrdiff_t(end));
            i = end + 1;
        } else if (c == '{') {
            // The first closing brace ends the group, so repeats do not nest.
            const auto end = text.find('}', i + 1);
            // Requiring a digit after the star keeps std::stoul below from throwing for want of a
            // number.
            const bool ok = end != std::string::npos && end + 2 < text.size() && text[end + 1] == '*' &&
                            std::isdigit(static_cast<unsigned char>(text[end + 2]));
            EXPECT_TRUE(ok) << name << ": a repeat needs { ... }*N at " << i;
            if (!ok) break;
            std::size_t digits = 0;
            const unsigned long times = std::stoul(text.substr(end + 2), &digits);
            const platform::Bytes once = hexBytes(text.substr(i + 1, end - i - 1), name);
            for (unsigned long k = 0; k < times; ++k) out.insert(out.end(), once.begin(), once.end());
            // Skips the brace, the star and the digits that stoul consumed: for {00 FF}*3 at 0,
            // end is 6 and digits is 1, so reading goes on at 9 with six bytes added.
            i = end + 2 + digits;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            EXPECT_TRUE(i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])))
                << name << ": odd hex digit at " << i;
            out.push_back(std::uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
            i += 2;
        } else {
            EXPECT_TRUE(std::isspace(static_cast<unsigned char>(c))) << name << ": stray '" << c << "' at " << i;
            ++i;
        }
    }
    return out;
}

// Reads an annotated hex stream of tests/data/records.
inline platform::Bytes hexStream(const std::string& name) {
    std::ifstream in(std::string(QUORANE_TEST_DATA) + "/records/" + name);
    EXPECT_TRUE(in.good()) << "missing " << name;
    std::stringstream ss;
    ss << in.rdbuf();
    return hexBytes(ss.str(), name);
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        // There is no current test outside a running test body or fixture, hence the fallback
        // name.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("quorane-records-") + (info ? info->test_suite_name() + std::string("-") + info->name() : "x");
        // A parameterised test's name holds slashes, which would otherwise split it into nested
        // folders.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '_';
        path_ =
            (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(std::random_device{}()))).string();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
        // Directory iteration has no specified order, so sorting makes the result comparable.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string path_;
};

class MemoryLog final : public platform::Log {
public:
    void line(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

}  // namespace quorane::records_test
