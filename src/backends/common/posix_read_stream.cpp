/*
 * Opens a path as a read-only descriptor, refusing folders, and wraps it in a stream whose size is
 * taken once at opening and limits later seeks, while reads go straight to the descriptor until
 * the destructor closes it.
 */
#include "backends/common/posix_read_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorane::backend {
namespace {

Error failure(const std::string& what, const std::string& path) {
    return Error{what + " " + path + ": " + std::generic_category().message(errno)};
}

}  // namespace

Result<std::unique_ptr<PosixReadStream>> PosixReadStream::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure("cannot open", path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Built before the close, which may overwrite errno.
        Error e = failure("cannot open", path);
        ::close(fd);
        return e;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Error{"cannot read " + path + ": it is a folder"};
    }
    // Pipes and devices get size 0, so seek accepts only offset 0 on them.
    const std::uint64_t size = S_ISREG(st.st_mode) && st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
    return std::unique_ptr<PosixReadStream>(new PosixReadStream(path, fd, size));
}

PosixReadStream::~PosixReadStream() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> PosixReadStream::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) return std::size_t(n);
        // A signal that interrupts the call before any byte arrives is no error, so the read is
        // tried again.
        if (errno != EINTR) return failure("cannot read", path_);
    }
}

Result<void> PosixReadStream::seek(std::uint64_t offset) {
    if (offset > size_) return Error{"cannot move past the end of " + path_};
    if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) return failure("cannot move within", path_);
    return {};
}

}  // namespace quorane::backend
