#pragma once
// Desktop system services and the small pieces the other desktop services share: the main-thread queue,
// worker threads, child processes started without a shell, the log, the clock and random numbers.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/common/local_clock.h"
#include "backends/common/thread_group.h"
#include "platform/clock.h"
#include "platform/file_handling.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/permissions.h"
#include "platform/pictures.h"
#include "platform/push.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/tasks.h"

namespace quorane::backend {

// Work that worker threads hand to the main thread; run there, once per frame, by drain().
class MainQueue {
public:
    void post(std::function<void()> fn);
    // Called from the posting thread after each post, so that a window asleep while nothing moves wakes for
    // it at once. Set before anything posts.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }
    // Runs what was posted so far (posts made while draining wait for the next drain).
    void drain();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> wake_;
};

// One thread that runs jobs in the order they were given.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    void post(std::function<void()> job);
    // Runs `job` on the worker and waits for it.
    void call(const std::function<void()>& job);

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// A program on PATH (an absolute path), or nothing.
std::optional<std::string> findExecutable(const std::string& name);

struct ProcessResult {
    bool started = false;
    int exitCode = -1;   // -1 when it did not exit normally
    std::string output;  // standard output
    std::string error;   // why it could not start
};

// Child processes started directly (posix_spawn, argv as given, never through a shell). Processes still
// running when the runner is destroyed are asked to end (SIGTERM, by their id) and then waited for.
class ProcessRunner {
public:
    ProcessRunner() = default;
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // Runs argv[0] (looked up on PATH) and waits for it; its standard output is kept up to 1 MiB. A program
    // that must finish its work even when the app quits (an address handed to the desktop) is `detached`:
    // it runs in a session of its own with no output kept, and is not ended with the runner.
    ProcessResult run(const std::vector<std::string>& argv, bool detached = false);
    // Runs it on a worker thread; `done` is called on that thread. A detached program is never waited for by
    // the runner's destruction, and `done` is not called once the runner is gone.
    void runAsync(std::vector<std::string> argv, std::function<void(ProcessResult)> done, bool detached = false);

private:
    struct DetachedState {
        std::mutex mutex;
        bool alive = true;
    };
    static pid_t spawnDetached(const std::vector<std::string>& argv, ProcessResult& result);

    std::shared_ptr<DetachedState> detached_ = std::make_shared<DetachedState>();
    std::mutex mutex_;
    std::set<int> running_;
    bool stopping_ = false;
    ThreadGroup threads_;
};

// The log: every line to stderr with a "quorane: " prefix and appended to a file that is kept under a size
// (when it grows past it, the old file becomes FILE.1). The file follows its path: when the file there is no
// longer the one open (its folder was replaced by a restore, or it was removed), the next line reopens the
// path. Safe to use from any thread.
class DesktopLog final : public platform::Log {
public:
    explicit DesktopLog(std::string filePath, std::uintmax_t maxBytes = 1024 * 1024, bool toStderr = true);
    void line(const std::string& text) override;

private:
    // Opens the path (appending, or emptied after the old file was moved to FILE.1) and notes which file it is.
    void open(std::ios::openmode mode);
    bool stillAtPath() const;

    std::mutex mutex_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string path_;
    std::uintmax_t maxBytes_;
    bool toStderr_;
    std::ofstream file_;
    std::uintmax_t size_ = 0;
};

class DesktopRandom final : public platform::Random {
public:
    DesktopRandom() : engine_(std::random_device{}()) {}
    int range(int min, int max) override;

private:
    std::mt19937 engine_;
};

class DesktopPush final : public platform::Push {
public:
    explicit DesktopPush(platform::Log& log) : log_(log) {}
    void initialize(const std::string& applicationId) override;

private:
    platform::Log& log_;
};

// Runtime permissions: notifications are allowed when a notification server answers; storage is always
// writable on the desktop.
class DesktopPermissions final : public platform::Permissions {
public:
    DesktopPermissions(platform::Log& log, std::function<bool()> notificationServer)
        : log_(log), notificationServer_(std::move(notificationServer)) {}
    bool has(const std::string& permission) const override;
    void request(const std::string& permission) override;

private:
    platform::Log& log_;
    std::function<bool()> notificationServer_;
};

// Saves pictures as PNG files: the encoding and the write run as a task, the answer is delivered on the main
// thread.
class DesktopFileHandling final : public platform::FileHandling {
public:
    DesktopFileHandling(MainQueue& queue, platform::Pictures& pictures, platform::Files& files, platform::Log& log,
                        platform::Tasks& tasks)
        : queue_(queue), pictures_(pictures), files_(files), log_(log), tasks_(tasks) {}
    void requestStorageWritePermission() override;
    void savePicture(platform::PictureHandle picture, const std::string& folder, const std::string& name,
                     std::function<void(Result<void>)> done) override;

private:
    MainQueue& queue_;
    platform::Pictures& pictures_;
    platform::Files& files_;
    platform::Log& log_;
    platform::Tasks& tasks_;
};

class DesktopSystem final : public platform::System {
public:
    // `notify(title, text)` shows a desktop notification at once.
    DesktopSystem(platform::Log& log, ProcessRunner& processes,
                  std::function<void(const std::string&, const std::string&)> notify);
    ~DesktopSystem() override;

    void openUrl(const std::string& url) override;
    void openAddress(const std::string& url, std::function<void(bool opened)> done) override;
    bool copyText(const std::string& text) override { return copyToClipboard(text); }
    void quit() override { quit_ = true; }
    void setSleepTimeout(int seconds) override;
    void vibrate() override;
    void shareText(const std::string& title, const std::string& text) override;
    // The process environment; a variable set to nothing counts as not set.
    std::optional<std::string> environment(const std::string& name) const override;

    bool quitRequested() const { return quit_; }
    // Where the answer of openAddress goes to reach the main thread; without one it is given at once.
    void setMainQueue(MainQueue* queue) { queue_ = queue; }
    // Puts text on the clipboard; false when there is no clipboard (no window system).
    bool copyToClipboard(const std::string& text);
    void notify(const std::string& title, const std::string& text) {
        if (notify_) notify_(title, text);
    }

    // An address the desktop's handler may open: http, https or mailto, with no control characters.
    static bool urlAllowed(const std::string& url);

private:
    platform::Log& log_;
    ProcessRunner& processes_;
    std::function<void(const std::string&, const std::string&)> notify_;
    MainQueue* queue_ = nullptr;
    std::atomic<bool> quit_{false};
    bool hapticTried_ = false;
    bool hapticInit_ = false;
    void* haptic_ = nullptr;  // SDL_Haptic
};

}  // namespace quorane::backend
