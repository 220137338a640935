#include "backends/common/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "core/records/records_cli.h"

namespace quorane::backend {
namespace fs = std::filesystem;

namespace {

std::string errnoText() { return std::generic_category().message(errno); }

Error failure(const std::string& what, const std::string& path) { return Error{what + " " + path + ": " + errnoText()}; }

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

bool writeFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Makes a rename inside `dir` durable. Some file systems cannot sync a folder; the rename stands anyway.
void syncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PosixFiles::PosixFiles(std::string dataDir) : dataDir_(std::move(dataDir)) {
    while (dataDir_.size() > 1 && dataDir_.back() == '/') dataDir_.pop_back();
    std::error_code ec;
    if (!dataDir_.empty()) fs::create_directories(dataDir_, ec);
}

bool PosixFiles::exists(const std::string& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool PosixFiles::dirExists(const std::string& path) const {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Result<void> PosixFiles::createDir(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec && !fs::is_directory(path)) return Error{"cannot create the folder " + path + ": " + ec.message()};
    return {};
}

Result<platform::Bytes> PosixFiles::readAll(const std::string& path) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure("cannot open", path);
    platform::Bytes bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(std::size_t(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            Error e = failure("cannot read", path);
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

bool PosixFiles::isTemporaryName(const std::string& name) {
    // ".tmp-XXXXXX" now; ".NAME.tmp-XXXXXX" from earlier versions.
    const auto tmp = name.rfind(".tmp-");
    return name.size() > 1 && name[0] == '.' && tmp != std::string::npos && name.size() - tmp == 11;
}

namespace {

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

Result<void> PosixFiles::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    // A symbolic link stays a link: what it points to is replaced, in that file's own folder.
    auto target = writeTarget(path);
    if (!target) return Error{target.error()};
    std::string dir, name;
    split(*target, dir, name);
    if (name.empty()) return Error{"cannot write " + path + ": not a file name"};
    struct stat old {};
    const bool replacing = ::stat(target->c_str(), &old) == 0;
    // Only a regular file is ever replaced: a device, a pipe or a folder at the path is left as it is.
    if (replacing && !S_ISREG(old.st_mode)) return Error{path + " is not a regular file, and is left as it is"};
    // Nor a file that cannot be read: whatever it holds was never seen, so it cannot be known to be replaceable.
    if (replacing && ::access(target->c_str(), R_OK) != 0)
        return Error{path + " cannot be read, so it is not replaced"};
    // A short temporary name, whatever the length of the final one, so that every name the file system
    // takes can be written.
    std::string temp = (dir == "/" ? "" : dir) + "/.tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure("cannot create a temporary file for", path);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // A replaced file keeps its permissions; a new one is private to the user (mkstemp's 0600).
    if (replacing) ::fchmod(fd, old.st_mode & 07777);

    auto abandon = [&](const char* what) {
        Error e = failure(what, path);
        ::close(fd);
        ::unlink(temp.c_str());
        return e;
    };
    if (!writeFully(fd, bytes.data(), bytes.size())) return abandon("cannot write");
    if (::fsync(fd) != 0) return abandon("cannot flush");
    if (::close(fd) != 0) {
        Error e = failure("cannot close", path);
        ::unlink(temp.c_str());
        return e;
    }
    if (::rename(temp.c_str(), target->c_str()) != 0) {
        Error e = failure("cannot replace", path);
        ::unlink(temp.c_str());
        return e;
    }
    syncDir(dir);
    return {};
}

Result<void> PosixFiles::remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure("cannot delete", path);
    return {};
}

Result<void> PosixFiles::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failure("cannot rename", from);
    std::string dir, name;
    split(to, dir, name);
    syncDir(dir);
    return {};
}

std::vector<std::string> PosixFiles::removeStaleTemporaryFiles(int olderThanSeconds) {
    std::vector<std::string> removed;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    fs::recursive_directory_iterator it(dataDir_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (!isTemporaryName(it->path().filename().string())) continue;
        const auto modified = fs::last_write_time(it->path(), typeError);
        if (typeError || now - modified < std::chrono::seconds(olderThanSeconds)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
    }
    return removed;
}

std::vector<std::string> PosixFiles::listFiles(const std::string& dir) const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return out;
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (isTemporaryName(name)) continue;
        out.push_back(prefix + name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace quorane::backend

namespace quorane {

// `quorane records` works on the real file system: FILE is a path as the user typed it.
int runRecordsCommand(const std::vector<std::string>& args) {
    backend::PosixFiles files(".");
    return runRecordsCommand(args, files, std::cin, std::cout, std::cerr);
}

}  // namespace quorane
