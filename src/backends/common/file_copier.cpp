#include "backends/common/file_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace quorane::backend {
namespace {

std::string errnoText(int e) {
    return std::generic_category().message(e);
}

}  // namespace

Result<std::uint64_t> PosixFileCopier::copy(const std::string& from, const std::string& to,
                                            platform::TaskProgress& progress) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; the type check below refuses it anyway.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return Error{"cannot open " + from + ": " + errnoText(errno)};
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Error{from + " is not a regular file"};
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    const std::uint64_t total = std::uint64_t(st.st_size);
    std::uint64_t copied = 0;

    // A short temporary name in the destination's folder, so the final rename is atomic.
    const auto slash = to.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : to.substr(0, slash);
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
        return Result<std::uint64_t>(Error{why});
    };

    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot read " + from + ": " + errnoText(errno));
        }
        if (n == 0) break;
        for (ssize_t at = 0; at < n;) {
            const ssize_t w = ::write(out, buffer.data() + at, std::size_t(n - at));
            if (w < 0) {
                if (errno == EINTR) continue;
                return abandon("cannot write " + to + ": " + errnoText(errno));
            }
            at += w;
        }
        copied += std::uint64_t(n);
        if (total > 0) progress.report(double(copied) / double(total));
        // Between two chunks the copy can stop; once every byte is read there is nothing left to save.
        if (copied < total && progress.cancelled()) return abandon("the copy of " + from + " was cancelled");
    }
    if (::fchmod(out, 0644) != 0 || ::fsync(out) != 0) return abandon("cannot write " + to + ": " + errnoText(errno));
    ::close(in);
    if (::close(out) != 0) {
        const int e = errno;
        ::unlink(tmpl.c_str());
        return Error{"cannot write " + to + ": " + errnoText(e)};
    }
    if (::rename(tmpl.c_str(), to.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmpl.c_str());
        return Error{"cannot replace " + to + ": " + errnoText(e)};
    }
    if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return copied;
}

}  // namespace quorane::backend
