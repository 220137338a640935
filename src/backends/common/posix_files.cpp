/*
 * Carries out the app's file operations with POSIX calls and std::filesystem, turning their
 * failures into error results, empty values or false. Whole-file writes and write streams both go
 * through PosixWriteStream, whose temporary files the listings leave out and
 * removeStaleTemporaryFiles later deletes; isTemporaryName is the one rule they share for telling
 * them. Whether a symbolic link is followed differs from method to method: the plain queries
 * follow it, while info(), listTree() and staysInPlace() look at the link itself. The object's
 * only state is the data folder's path.
 */
#include "backends/common/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "backends/common/data_folder_lock.h"
#include "backends/common/posix_read_stream.h"
#include "backends/common/posix_write_stream.h"

namespace quorane::backend {
namespace fs = std::filesystem;

namespace {


Error failure(const std::string& what, const std::string& path) {
    // errno is kept first, since building the message may change it.
    const int code = errno;
    return Error{what + " " + path + ": " + std::generic_category().message(code), fileErrorOf(code)};
}

}  // namespace

// Slashes at the end are cut, so "/data//" becomes "/data", but a lone "/" stays. An empty path
// creates no folder.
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
    // A folder that is there counts as success, whatever the creation reported.
    if (ec && !fs::is_directory(path))
        return Error{"cannot create the folder " + path + ": " + ec.message(), fileErrorOf(ec.value())};
    return {};
}

Result<platform::Bytes> PosixFiles::readAll(const std::string& path) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure("cannot open", path);
    platform::Bytes bytes;
    struct stat st {};
    // The size only reserves memory. The loop reads until the end, so a file that grows, or one
    // that reports size 0 yet has content, is still read whole.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(std::size_t(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the read before it got any data; it is simply tried again.
            if (errno == EINTR) continue;
            // The error is formed before close(), which may overwrite errno.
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
    // ".tmp-XXXXXX" now; ".NAME.tmp-XXXXXX" and the copier's ".imp-XXXXXX" from earlier versions.
    const auto tmp = name.rfind(".tmp-");
    if (name.size() == 11 && name.starts_with(".imp-")) return true;
    // The mark and its six characters make 11 and must end the name: in ".a.jpg.tmp-Ab12Cd" the
    // mark is at 6 of 17 characters, and 17 - 6 = 11. For the short form the mark is at 0.
    return name.size() > 1 && name[0] == '.' && tmp != std::string::npos && name.size() - tmp == 11;
}

Result<void> PosixFiles::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    auto stream = PosixWriteStream::open(path);
    if (!stream) return stream.failure();
    // Returning here leaves the stream without its commit, the step that puts the new content in
    // place.
    if (auto written = (*stream)->write(bytes); !written) return written;
    return (*stream)->commit();
}

Result<void> PosixFiles::remove(const std::string& path) {
    // A file already gone is what the caller wanted, so ENOENT is success.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure("cannot delete", path);
    return {};
}

Result<void> PosixFiles::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failure("cannot rename", from);
    const std::string dir = platform::Files::parentPath(to);
    // The rename lasts through a power loss only once the folder holding the new name is synced.
    // An empty parent means the current folder.
    syncFolder(dir.empty() ? "." : dir);
    return {};
}

std::vector<std::string> PosixFiles::removeStaleTemporaryFiles(int olderThanSeconds) {
    std::vector<std::string> removed;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // Folders that may not be read are passed over, and links to folders are not entered. Any
    // other error ends the walk, and what was deleted so far is returned.
    fs::recursive_directory_iterator it(dataDir_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link to a file needs the second test to be left
        // alone.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (!isTemporaryName(it->path().filename().string())) continue;
        const auto modified = fs::last_write_time(it->path(), typeError);
        // A file whose age is unknown stays. With 600 seconds, one changed 599 seconds ago stays
        // and one changed 600 seconds ago goes.
        if (typeError || now - modified < std::chrono::seconds(olderThanSeconds)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
    }
    return removed;
}

std::vector<std::string> PosixFiles::listFiles(const std::string& dir) const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A folder that is missing or cannot be read gives an empty list, not an error.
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
    // The system gives entries in no fixed order; sorting makes the result the same each time.
    std::sort(out.begin(), out.end());
    return out;
}

platform::FileInfo PosixFiles::info(const std::string& path) const {
    struct stat st {};
    // lstat describes a link itself, so a link to a folder is a Link here although dirExists()
    // says true for it. Only regular files carry a size.
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return {platform::FileKind::Link, 0};
    if (S_ISDIR(st.st_mode)) return {platform::FileKind::Folder, 0};
    if (S_ISREG(st.st_mode)) return {platform::FileKind::File, std::uint64_t(st.st_size)};
    return {platform::FileKind::Other, 0};
}

std::optional<DateTime> PosixFiles::modifiedTime(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::tm local{};
    if (!::localtime_r(&st.st_mtime, &local)) return std::nullopt;
    // tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    return DateTime::local(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec);
}

Result<std::unique_ptr<platform::ReadStream>> PosixFiles::openRead(const std::string& path) const {
    auto stream = PosixReadStream::open(path);
    if (!stream) return Error{stream.error()};
    return std::unique_ptr<platform::ReadStream>(std::move(*stream));
}

Result<std::unique_ptr<platform::WriteStream>> PosixFiles::openWrite(const std::string& path) {
    auto stream = PosixWriteStream::open(path);
    if (!stream) return stream.failure();
    return std::unique_ptr<platform::WriteStream>(std::move(*stream));
}

Result<std::vector<platform::TreeEntry>> PosixFiles::listTree(const std::string& dir) const {
    std::vector<platform::TreeEntry> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return Error{"cannot read the folder " + dir + ": it is not a folder"};
    const fs::path root(dir);
    // Unlike the cleaning walk, this one does not pass over unreadable folders: they end it with
    // an error, so that a caller never takes a partial list for the whole tree.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code typeError;
        // Names are relative to the folder, with forward slashes: "Livro/a.jpg" for a file one
        // level down.
        const std::string name = e.path().lexically_relative(root).generic_string();
        platform::TreeEntry entry{name, platform::FileKind::Other, 0};
        // The link test must come first, since the two tests after it follow links and would
        // report the target's kind.
        if (e.is_symlink(typeError)) {
            entry.kind = platform::FileKind::Link;  // listed, never followed
        } else if (e.is_directory(typeError)) {
            entry.kind = platform::FileKind::Folder;
        } else if (e.is_regular_file(typeError)) {
            if (isTemporaryName(e.path().filename().string())) continue;
            entry.kind = platform::FileKind::File;
            entry.size = static_cast<std::uint64_t>(e.file_size(typeError));
            struct stat st {};
            // Seconds since the epoch come from stat(), as the clock of std::filesystem may count
            // from another moment. If it fails, the field keeps its default.
            if (::stat(e.path().c_str(), &st) == 0) entry.modifiedSeconds = std::int64_t(st.st_mtime);
        }
        out.push_back(std::move(entry));
    }
    if (ec) return Error{"cannot read the folder " + dir + ": " + ec.message()};
    std::sort(out.begin(), out.end(),
              [](const platform::TreeEntry& a, const platform::TreeEntry& b) { return a.name < b.name; });
    return out;
}

Result<void> PosixFiles::removeTree(const std::string& path) {
    std::error_code ec;
    // Links inside the tree are removed, not what they point to. A path that does not exist is no
    // error.
    fs::remove_all(path, ec);
    if (ec) return Error{"cannot remove " + path + ": " + ec.message()};
    return {};
}

Result<std::string> PosixFiles::makeTempFolder(const std::string& prefix) {
    // Letters, digits, '-' and '_' only: a '/' or ".." in the prefix could lead out of the
    // temporary folder.
    for (const char c : prefix)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return Error{"not a name for a temporary folder: " + prefix};
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return Error{"there is no temporary folder: " + ec.message()};
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen characters over the six X's in place, so the pattern must be
    // writable and is afterwards the folder's real path.
    if (!::mkdtemp(pattern.data())) return failure("cannot create a temporary folder in", base.string());
    return pattern;
}

std::string PosixFiles::fullPath(const std::string& path) const {
    std::error_code ec;
    const fs::path full = fs::absolute(path.empty() ? "." : path, ec);
    return platform::Files::fullPath(ec ? path : full.string());
}

std::string PosixFiles::resolvedPath(const std::string& path) const {
    std::error_code ec;
    // Links are resolved in the part of the path that exists; the rest is kept, so a file still to
    // be created can be asked about too. On an error the unresolved full path is the answer.
    const fs::path resolved = fs::weakly_canonical(fullPath(path), ec);
    return ec ? fullPath(path) : platform::Files::fullPath(resolved.string());
}

bool PosixFiles::staysInPlace(const std::string& path) const {
    struct stat here {}, parent {};
    if (::lstat(path.c_str(), &here) != 0) return false;
    if (S_ISLNK(here.st_mode)) return true;
    const std::string full = fullPath(path);
    const std::string up = platform::Files::parentPath(full);
    // Something mounted here from another file system has a different device number than the
    // folder above it.
    if (::stat((up.empty() ? "." : up).c_str(), &parent) == 0 && parent.st_dev != here.st_dev) return true;
    // A folder mounted onto another of the same file system (a bind mount) has its parent's device: the
    // system's list of mounts names it. Its field 5 is the mount point, with spaces and the like escaped.
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string field, point;
        // Five fields are read and the last one kept, which is the mount point.
        for (int i = 0; i < 5 && fields >> field; ++i) point = field;
        std::string unescaped;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && point[i + 1] >= '0' && point[i + 1] <= '3') {
                // The escape is a backslash and three octal digits: \040 gives 0 * 64 + 4 * 8 + 0
                // = 32, a space. A first digit of at most 3 keeps the value within one byte (\377
                // is 255).
                unescaped += char((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 + (point[i + 3] - '0'));
                i += 3;
            } else {
                unescaped += point[i];
            }
        }
        if (unescaped == full) return true;
    }
    // Also reached where the list of mounts cannot be opened: the loop then reads no line.
    return false;
}

std::optional<std::uint64_t> PosixFiles::freeSpace(const std::string& path) const {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    // Blocks are counted in units of f_frsize, with f_bsize used where that is 0: 1000 blocks of
    // 4096 are 4,096,000 bytes. Widening both first keeps the product in 64 bits.
    return std::uint64_t(fs.f_bavail) * std::uint64_t(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
}

Result<bool> PosixFiles::holdDataFolder() { return DataFolderLock::hold(dataDir_); }

}  // namespace quorane::backend
