/*
 * Copies one file on a worker thread while the owner polls progress, cancels or collects the
 * outcome. copy() builds a job and starts its thread, which streams the source into a temporary
 * file and renames that over the destination, so a failure before the rename leaves the old
 * destination as it was. Progress and flags cross threads as atomics, the result under a mutex.
 * Destroying a job cancels it and waits for its thread.
 */
#include "backends/common/file_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorane::backend {
namespace {

std::string errnoText(int e) {
    return std::generic_category().message(e);
}

class ThreadCopyJob final : public platform::CopyJob {
public:
    ThreadCopyJob(std::string from, std::string to, bool settleOnPoll)
        : from_(std::move(from)), to_(std::move(to)), settleOnPoll_(settleOnPoll) {}
    ~ThreadCopyJob() override {
        cancel_ = true;
        settle();
    }

    // Separate from the constructor because worker_ is declared before the mutexes and atomics: a
    // thread started while members are initialised could use ones not yet constructed.
    void start() {
        worker_ = std::thread([this] { run(); });
    }

    bool done() const override {
        if (settleOnPoll_ && !done_) settle();
        return done_;
    }
    std::uint64_t copied() const override { return copied_; }
    std::uint64_t total() const override { return total_; }
    Result<void> result() const override {
        std::lock_guard lock(mutex_);
        return result_;
    }
    void cancel() override { cancel_ = true; }

private:
    // The lock lets several callers settle at once: the first joins, the others wait and then find
    // worker_ no longer joinable.
    void settle() const {
        std::lock_guard lock(joinMutex_);
        if (worker_.joinable()) worker_.join();
    }

    void finish(Result<void> r) {
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(r);
        }
        // Set after the result is stored, so a caller that sees done() true reads the final
        // result.
        done_ = true;
    }

    void run() { finish(copyFile()); }

    Result<void> copyFile() {
        // O_NONBLOCK: opening a pipe must not wait for a writer; the type check below refuses it anyway.
        const int in = ::open(from_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (in < 0) return Error{"cannot open " + from_ + ": " + errnoText(errno)};
        struct stat st {};
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(in);
            return Error{from_ + " is not a regular file"};
        }
        ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
        total_ = std::uint64_t(st.st_size);

        // A short temporary name in the destination's folder, so the final rename is atomic.
        const auto slash = to_.find_last_of('/');
        // "a/b.bin" gives "a" and plain "b.bin" gives ".".
        const std::string dir = slash == std::string::npos ? "." : to_.substr(0, slash);
        std::string tmpl = dir + "/.imp-XXXXXX";
        const int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (out < 0) {
            const int e = errno;
            ::close(in);
            return Error{"cannot write into " + dir + ": " + errnoText(e)};
        }
        auto abandon = [&](const std::string& why) {
            ::close(in);
            ::close(out);
            ::unlink(tmpl.c_str());
            return Result<void>(Error{why});
        };

        std::vector<char> buffer(ThreadFileCopier::kChunk);
        for (;;) {
            // Checked once per chunk. After the read that returns 0, a cancel has no effect and
            // the copy completes.
            if (cancel_) return abandon("the copy of " + from_ + " was cancelled");
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return abandon("cannot read " + from_ + ": " + errnoText(errno));
            }
            if (n == 0) break;
            // write may take less than asked: of 1048576 bytes, if 400000 go out, the next turn
            // sends the other 648576 from there.
            for (ssize_t at = 0; at < n;) {
                const ssize_t w = ::write(out, buffer.data() + at, std::size_t(n - at));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return abandon("cannot write " + to_ + ": " + errnoText(errno));
                }
                at += w;
            }
            copied_ += std::uint64_t(n);
        }
        // mkostemp creates the file readable by its owner alone, hence the new mode. The sync must
        // precede the rename, or a power loss could leave the final name on incomplete data.
        if (::fchmod(out, 0644) != 0 || ::fsync(out) != 0)
            return abandon("cannot write " + to_ + ": " + errnoText(errno));
        ::close(in);
        // The descriptor is given up even if close fails, so abandon(), which would close it
        // again, is not used from here on.
        if (::close(out) != 0) {
            const int e = errno;
            ::unlink(tmpl.c_str());
            return Error{"cannot write " + to_ + ": " + errnoText(e)};
        }
        if (::rename(tmpl.c_str(), to_.c_str()) != 0) {
            const int e = errno;
            ::unlink(tmpl.c_str());
            return Error{"cannot replace " + to_ + ": " + errnoText(e)};
        }
        // Syncing the folder makes the rename itself durable. A failure here is ignored because
        // the new file is already in place.
        if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
            ::fsync(d);
            ::close(d);
        }
        return {};
    }

    const std::string from_, to_;
    const bool settleOnPoll_;
    mutable std::thread worker_;
    mutable std::mutex joinMutex_;
    mutable std::mutex mutex_;
    Result<void> result_;
    std::atomic<bool> done_{false}, cancel_{false};
    std::atomic<std::uint64_t> copied_{0}, total_{0};
};

}  // namespace

std::shared_ptr<platform::CopyJob> ThreadFileCopier::copy(const std::string& from, const std::string& to) {
    auto job = std::make_shared<ThreadCopyJob>(from, to, settleOnPoll_);
    job->start();
    return job;
}

}  // namespace quorane::backend
