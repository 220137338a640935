#include "backends/common/posix_write_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorane::backend {
namespace {

Error failure(const std::string& what, const std::string& path) {
    const int code = errno;
    return Error{what + " " + path + ": " + std::generic_category().message(code), fileErrorOf(code)};
}

// The folder and the name of a path ("a/b.dat" -> "a", "b.dat"; "b.dat" -> ".", "b.dat").
void split(const std::string& path, std::string& dir, std::string& name) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// The file that writing to `path` must replace: `path` itself, or the end of the chain of symbolic links it
// starts (which may not exist yet). An error for a chain that loops or runs too long.
Result<std::string> writeTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return failure("cannot follow the link", target);
        link.resize(std::size_t(n));
        if (link.empty() || link[0] != '/') {
            std::string dir, name;
            split(target, dir, name);
            link = dir + "/" + link;
        }
        target = std::move(link);
    }
    return Error{path + ": too many levels of symbolic links"};
}

}  // namespace

platform::FileError fileErrorOf(int code) {
    switch (code) {
    case ENOSPC:
    case EDQUOT: return platform::FileError::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return platform::FileError::NotPermitted;
    case EISDIR: return platform::FileError::IsFolder;
    default: return platform::FileError::Other;
    }
}

void syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Result<std::unique_ptr<PosixWriteStream>> PosixWriteStream::open(const std::string& path) {
    // A symbolic link stays a link: what it points to is replaced, in that file's own folder.
    auto target = writeTarget(path);
    if (!target) return target.failure();
    std::string dir, name;
    split(*target, dir, name);
    if (name.empty()) return Error{"cannot write " + path + ": not a file name"};
    struct stat old {};
    const bool replacing = ::stat(target->c_str(), &old) == 0;
    // Only a regular file is ever replaced: a device, a pipe or a folder at the path is left as it is.
    if (replacing && !S_ISREG(old.st_mode))
        return Error{path + " is not a regular file, and is left as it is",
                     S_ISDIR(old.st_mode) ? platform::FileError::IsFolder : platform::FileError::Other};
    // Nor a file that cannot be read: whatever it holds was never seen, so it cannot be known to be replaceable.
    if (replacing && ::access(target->c_str(), R_OK) != 0)
        return Error{path + " cannot be read, so it is not replaced", platform::FileError::NotPermitted};
    // A short temporary name, whatever the length of the final one, so that every name the file system
    // takes can be written.
    std::string temp = (dir == "/" ? "" : dir) + "/.tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure("cannot create a temporary file for", path);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // A replaced file keeps its permissions; a new one is private to the user (mkstemp's 0600).
    if (replacing) ::fchmod(fd, old.st_mode & 07777);
    return std::unique_ptr<PosixWriteStream>(new PosixWriteStream(path, std::move(*target), std::move(temp), fd));
}

PosixWriteStream::PosixWriteStream(std::string path, std::string target, std::string temp, int fd)
    : path_(std::move(path)), target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

PosixWriteStream::~PosixWriteStream() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

Error PosixWriteStream::abandon(const std::string& what) {
    Error e = failure(what, path_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
    return e;
}

Result<void> PosixWriteStream::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return Error{"cannot write " + path_ + ": the file is already closed"};
    const std::uint8_t* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write");
        }
        data += n;
        size -= std::size_t(n);
    }
    return {};
}

Result<void> PosixWriteStream::commit() {
    if (fd_ < 0) return Error{"cannot write " + path_ + ": the file is already closed"};
    if (::fsync(fd_) != 0) return abandon("cannot flush");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return abandon("cannot close");
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return abandon("cannot replace");
    temp_.clear();
    std::string dir, name;
    split(target_, dir, name);
    syncFolder(dir);
    return {};
}

}  // namespace quorane::backend
