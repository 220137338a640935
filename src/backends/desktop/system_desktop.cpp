/*
 * Carries out the desktop's system services and the helpers they share. Slow work leaves the
 * calling thread: child processes are read and waited for on threads of their own, and pictures
 * are encoded in a task. Answers meant for the main thread return as functions posted to
 * MainQueue, which run when that thread calls drain(). ProcessRunner starts programs for
 * DesktopSystem, whose openAddress() filters the address, finds the opener and posts the outcome
 * back. Locks guard the state that threads share, and callbacks from detached children stop once
 * the runner is destroyed.
 */
#include "backends/desktop/system_desktop.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

extern char** environ;

namespace quorane::backend {

// ---- Main-thread queue and worker threads ------------------------------------------------------------

void MainQueue::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    // Called after the lock is released, so that a wake function may use the queue itself without
    // deadlocking.
    if (wake_) wake_();
}

void MainQueue::drain() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue in one swap lets the functions run unlocked: they may post again,
        // and other threads are not held up while they run.
        ready.swap(queue_);
    }
    for (auto& fn : ready) fn();
}

bool MainQueue::empty() const {
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

// Jobs already queued are still run before the join returns, because run() leaves only when it is
// stopping and the queue is empty.
SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// Must not be called from a job on this same worker: it would wait for a thread that is busy
// waiting. The job may refer to the caller's locals, as the caller stays here until it has run.
void SerialWorker::call(const std::function<void()>& job) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    post([&] {
        job();
        // The notification is sent with the lock held. The waiter cannot return, and so destroy
        // `cv` on its stack, before the worker has finished with it.
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to do
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock, so that other threads, or the job itself, can post meanwhile.
        job();
    }
}

// ---- Child processes ---------------------------------------------------------------------------------

std::optional<std::string> findExecutable(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // A name with a slash is a path already: it is tested as it stands and PATH is not searched.
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0) return name;
        return std::nullopt;
    }
    const char* env = std::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // `<=` lets the loop end cleanly after the last entry. For "/bin:" (size 5) the first pass
    // sets start to 5, the second finds an empty entry and skips it, and start becomes 6.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            const std::string full = dir + "/" + name;
            std::error_code ec;
            // Directories can carry the execute bit too, so the permission alone would not tell a
            // program from a folder.
            if (std::filesystem::is_regular_file(full, ec) && ::access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

// posix_spawn's file actions and attributes for a child: standard input from /dev/null, standard output to
// `out` (or /dev/null when it is -1), standard error to /dev/null, the signals at their defaults; in a
// session of its own when `ownSession`, so that it outlives the app and its terminal.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup(int out, bool ownSession) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The duplicate on descriptor 1 stays open across exec, while the pipe's own descriptors
        // are close-on-exec and vanish in the child.
        if (out >= 0)
            posix_spawn_file_actions_adddup2(&actions, out, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attr);
        // A child inherits blocked and ignored signals through exec. Without this reset it could,
        // for instance, be deaf to the SIGTERM that ends it when the runner goes.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGCHLD);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // The mask and the default set above take effect only when their flags are given here.
        posix_spawnattr_setflags(&attr, short(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              (ownSession ? POSIX_SPAWN_SETSID : 0)));
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The pointers borrow the strings of `argv`, which must stay alive and unchanged until the spawn
// call returns. The closing null marks the end of the list, as exec requires.
std::vector<char*> argvOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// Blocks until the child ends and reaps it, starting again when a signal interrupts the wait. An
// exit with code 3 gives 3; a child ended by a signal gives -1.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The order matters: detached callbacks are silenced, new starts are barred and running children
// told to end, and only then are the threads joined. The join happens outside `mutex_`, since
// run() needs that lock to take its pid off the list.
ProcessRunner::~ProcessRunner() {
    {
        // A detached program that ends from now on is reaped without a word to anyone.
        std::lock_guard lock(detached_->mutex);
        detached_->alive = false;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int pid : running_) ::kill(pid, SIGTERM);
    }
    threads_.joinAll();
}

ProcessResult ProcessRunner::run(const std::vector<std::string>& argv, bool detached) {
    ProcessResult result;
    if (argv.empty()) {
        result.error = "no program";
        return result;
    }
    if (detached) {
        const pid_t pid = spawnDetached(argv, result);
        if (pid > 0) result.exitCode = waitFor(pid);
        return result;
    }
    int out[2];
    // Close-on-exec keeps the write end out of children started by other threads at the same
    // moment. One of them holding it would delay the end of file that the read loop waits for.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    std::vector<char*> args = argvOf(argv);
    pid_t pid = -1;
    int rc = 0;
    {
        SpawnSetup setup(out[1], false);
        // The check, the spawn and the insertion share one lock. The destructor therefore either
        // finds the pid in `running_` and signals it, or has set `stopping_` first and nothing
        // starts.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            rc = ECANCELED;
        } else {
            rc = ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
            if (rc == 0) running_.insert(pid);
        }
    }
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        // posix_spawnp returns its error number instead of setting errno, so `rc` is what gets
        // translated.
        result.error = argv[0] + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;

    constexpr std::size_t kMaxOutput = 1024 * 1024;
    char buffer[4096];
    // End of file comes once no process holds the write end, which is why the parent's own copy
    // was closed above.
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the limit is still read, then dropped, so that the child never blocks on a
        // full pipe. With 1,048,000 bytes kept and 4,096 just read, 576 are appended to reach
        // 1,048,576.
        if (result.output.size() < kMaxOutput)
            result.output.append(buffer, std::min<std::size_t>(std::size_t(n), kMaxOutput - result.output.size()));
    }
    ::close(out[0]);
    result.exitCode = waitFor(pid);
    {
        std::lock_guard lock(mutex_);
        running_.erase(pid);
    }
    return result;
}

// On success the caller owns the pid and has to wait for it, or the ended child stays a zombie. On
// failure `result.error` is set and -1 returned.
pid_t ProcessRunner::spawnDetached(const std::vector<std::string>& argv, ProcessResult& result) {
    // No pipe: a program it starts in turn (a browser) would hold the pipe open for as long as it runs.
    std::vector<char*> args = argvOf(argv);
    SpawnSetup setup(-1, true);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
    if (rc != 0) {
        result.error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    result.started = true;
    return pid;
}

void ProcessRunner::runAsync(std::vector<std::string> argv, std::function<void(ProcessResult)> done, bool detached) {
    if (!detached) {
        threads_.start([this, argv = std::move(argv), done = std::move(done)] {
            ProcessResult r = run(argv);
            if (done) done(std::move(r));
        });
        return;
    }
    // A detached program is started here and waited for by a thread of its own that the runner never joins:
    // an opener may stay as long as the browser it started, and quitting the app must not wait for that.
    ProcessResult r;
    const pid_t pid = argv.empty() ? (r.error = "no program", -1) : spawnDetached(argv, r);
    // A failed start is answered at once on the calling thread, unlike the other outcomes, which
    // come from a worker thread.
    if (pid < 0) {
        if (done) done(std::move(r));
        return;
    }
    // The thread may outlive the runner, so it captures the shared state and not `this`.
    std::thread([pid, r = std::move(r), done = std::move(done), state = detached_]() mutable {
        r.exitCode = waitFor(pid);
        // Held while `done` runs, so the runner's destructor waits for a callback under way and
        // none can begin after it.
        std::lock_guard lock(state->mutex);
        if (state->alive && done) done(std::move(r));
    }).detach();
}

// ---- Log, clock, random ------------------------------------------------------------------------------

DesktopLog::DesktopLog(std::string filePath, std::uintmax_t maxBytes, bool toStderr)
    : path_(std::move(filePath)), maxBytes_(maxBytes), toStderr_(toStderr) {
    if (path_.empty()) return;
    open(std::ios::app);
}

void DesktopLog::open(std::ios::openmode mode) {
    if (file_.is_open()) file_.close();
    // Clears error flags left by an earlier failure, which would make later writes fail silently.
    file_.clear();
    file_.open(path_, mode | std::ios::out | std::ios::binary);
    struct stat st{};
    if (file_.is_open() && ::stat(path_.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
        // An appended file counts with the bytes it already has, so the limit holds across
        // restarts.
        size_ = std::uintmax_t(st.st_size);
    } else {
        device_ = 0;
        inode_ = 0;
        size_ = 0;
    }
}

bool DesktopLog::stillAtPath() const {
    struct stat st{};
    // Device and inode together identify a file, so another file put at the same path is told
    // apart from the open one.
    return ::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

void DesktopLog::line(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (toStderr_) std::fprintf(stderr, "quorane: %s\n", text.c_str());
    if (path_.empty()) return;
    // A restore swaps the whole data folder: the file open may now lie in the folder that went away.
    if (!file_.is_open() || !stillAtPath()) open(std::ios::app);
    if (!file_.is_open()) return;
    // The 1 is the newline. With a limit of 100 and 95 bytes in the file, a text of 4 still fits
    // and a text of 5 moves the file away first. A line longer than the limit is still written, to
    // a fresh file.
    if (size_ + text.size() + 1 > maxBytes_) {
        file_.close();
        std::error_code ec;
        // Replaces an earlier FILE.1. An error is ignored: the truncating open that follows keeps
        // the size bounded either way.
        std::filesystem::rename(path_, path_ + ".1", ec);
        open(std::ios::trunc);
        if (!file_.is_open()) return;
    }
    file_ << text << '\n';
    file_.flush();
    size_ += text.size() + 1;
}

int DesktopRandom::range(int min, int max) {
    // `max` is excluded: range(0, 3) gives 0, 1 or 2. An empty or reversed range gives `min`, as
    // the distribution requires its lower bound not to exceed its upper one.
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

// ---- Push, permissions, file handling ----------------------------------------------------------------

void DesktopPush::initialize(const std::string& applicationId) {
    log_.line("push service started (" + applicationId + ")");
}

namespace {
constexpr const char* kNotificationPermission = "android.permission.POST_NOTIFICATIONS";
}

bool DesktopPermissions::has(const std::string& permission) const {
    if (permission == kNotificationPermission) return notificationServer_ && notificationServer_();
    return true;
}

// Nobody is asked anything here; the current state is only logged.
void DesktopPermissions::request(const std::string& permission) {
    if (has(permission))
        log_.line("permission " + permission + " granted");
    else
        log_.line("permission " + permission + " not granted: no desktop notification service answers");
}

void DesktopFileHandling::requestStorageWritePermission() {
    log_.line("storage write permission granted");
}

void DesktopFileHandling::savePicture(platform::PictureHandle picture, const std::string& folder,
                                      const std::string& name, std::function<void(Result<void>)> done) {
    // Shared by the job, which fills it, and the answer, which reads it after savePicture() has
    // returned.
    auto result = std::make_shared<Result<void>>();
    // A slash or ".." would lead out of `folder`, and a null character would cut the path short in
    // system calls.
    const bool plainName = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                           name.find('\0') == std::string::npos;
    std::function<void()> job;
    if (!plainName) {
        *result = Error{"not a file name: " + name};
    } else if (!picture) {
        *result = Error{"no picture"};
    } else {
        // The PNG of a photo of several megapixels takes far longer than a frame: it is made and written away
        // from the frame loop, from the shared picture (never changed after it is handed over).
        job = [&pictures = pictures_, &files = files_, picture = std::move(picture), folder, name, result] {
            auto png = pictures.encodePng(*picture);
            if (!png) {
                *result = Error{png.error()};
                return;
            }
            Result<void> dir;
            if (!folder.empty() && !files.dirExists(folder)) dir = files.createDir(folder);
            if (!dir) {
                *result = dir;
                return;
            }
            // Avoids a doubled slash: "a" and "a/" both give "a/x.png", while an empty folder
            // gives plain "x.png".
            const bool slash = !folder.empty() && folder.back() == '/';
            *result = files.writeAll(folder + (slash || folder.empty() ? "" : "/") + name, *png);
        };
    }
    auto answer = [this, result, name, done = std::move(done)] {
        if (!*result) log_.line("cannot save picture " + name + ": " + result->error());
        if (done) done(*result);
    };
    if (job) tasks_.run(std::move(job), std::move(answer));
    else queue_.post(std::move(answer));  // the refusal still comes later, as an answer would
}

// ---- System ------------------------------------------------------------------------------------------

DesktopSystem::DesktopSystem(platform::Log& log, ProcessRunner& processes,
                             std::function<void(const std::string&, const std::string&)> notify)
    : log_(log), processes_(processes), notify_(std::move(notify)) {
    // SDL keeps the display awake while it has a window; the app starts with the system's own display sleep,
    // as a phone does, until a screen asks for "never".
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_EnableScreenSaver();
}

DesktopSystem::~DesktopSystem() {
    // The device has to be closed before the subsystem it belongs to is shut down.
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool DesktopSystem::urlAllowed(const std::string& url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "mailto") return colon + 1 < url.size();
    if (scheme == "http" || scheme == "https") return url.compare(colon, 3, "://") == 0 && colon + 3 < url.size();
    return false;
}

void DesktopSystem::openUrl(const std::string& url) { openAddress(url, nullptr); }

void DesktopSystem::openAddress(const std::string& url, std::function<void(bool opened)> done) {
    if (!urlAllowed(url)) {
        // Only the scheme is logged, cut to 20 characters, not the refused address itself.
        const auto colon = url.find(':');
        log_.line(
            "refused to open an address that is not http, https or mailto (" +
            (colon == std::string::npos ? std::string("no scheme") : url.substr(0, std::min<std::size_t>(colon, 20))) +
            ")");
        if (done) done(false);
        return;
    }
    auto opener = findExecutable("xdg-open");
    if (!opener) {
        log_.line("cannot open " + url + ": xdg-open is not installed");
        if (done) done(false);
        return;
    }
    // The callback runs on another thread and may come after this object is gone, so it captures
    // these and not `this`. The log and the queue must outlive the process runner.
    platform::Log& log = log_;
    MainQueue* queue = queue_;
    // Without a queue the answer is given before the opener starts, so true then means only that
    // one was found.
    if (done && !queue) {
        done(true);
        done = nullptr;
    }
    // The address is passed as a single argument with no shell to interpret it, and the scheme
    // check ensures it does not begin with a dash and pass for an option.
    processes_.runAsync(
        {*opener, url},
        [&log, url, queue, done = std::move(done)](ProcessResult r) {
            if (!r.started)
                log.line("cannot open " + url + ": " + r.error);
            else if (r.exitCode != 0)
                log.line("xdg-open could not open " + url + " (exit " + std::to_string(r.exitCode) + ")");
            const bool opened = r.started && r.exitCode == 0;
            if (done) queue->post([done, opened] { done(opened); });
        },
        true);
}

void DesktopSystem::setSleepTimeout(int seconds) {
    // Other values all just let the display sleep; the number of seconds is not applied, and the
    // system's own delay counts.
    if (seconds == platform::kSleepNever)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void DesktopSystem::vibrate() {
    // The device is looked for once, on first use. Without one, later calls do nothing and do not
    // search again.
    if (!hapticTried_) {
        hapticTried_ = true;
        hapticInit_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (hapticInit_ && SDL_NumHaptics() > 0) {
            SDL_Haptic* h = SDL_HapticOpen(0);
            if (h && SDL_HapticRumbleInit(h) == 0)
                haptic_ = h;
            else if (h)
                SDL_HapticClose(h);
        }
    }
    // Strength on a scale from 0 to 1, then the length in milliseconds.
    if (haptic_) SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), 0.6f, 400);
}

bool DesktopSystem::copyToClipboard(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log_.line(std::string("clipboard refused the text: ") + SDL_GetError());
        return false;
    }
    // The primary selection holds it too: a middle click pastes it, and a reader of that selection finds it.
    SDL_SetPrimarySelectionText(text.c_str());
    // The app keeps the clipboard's ownership while it runs; the text is copied only if the clipboard now
    // gives it back.
    char* back = SDL_GetClipboardText();
    // SDL returns a buffer the caller must free; the null test comes first because comparing a
    // string with null is undefined.
    const bool held = back && text == back;
    SDL_free(back);
    if (!held) log_.line("clipboard did not keep the text");
    return held;
}

void DesktopSystem::shareText(const std::string& title, const std::string& text) {
    if (copyToClipboard(text)) {
        notify("Texto copiado", title);
    } else {
        log_.line("no clipboard: the shared text was not copied");
        notify("Não foi possível copiar o texto", title);
    }
}

std::optional<std::string> DesktopSystem::environment(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    // Copied because a later change to the environment may invalidate the pointer from getenv.
    return std::string(value);
}

}  // namespace quorane::backend
