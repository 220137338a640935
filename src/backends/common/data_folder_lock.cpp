/*
 * Keeps a second process out of a data folder with an flock on a file beside it. The descriptor
 * stays open in a process-wide map, because closing it would release the lock.
 */
#include "backends/common/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "backends/common/posix_write_stream.h"

namespace quorane::backend {
namespace {

std::mutex heldMutex;
std::map<std::string, int>& heldLocks() {
    static std::map<std::string, int> held;  // lock file -> its descriptor, open until the process ends
    return held;
}

}  // namespace

// For example, "/home/u/x/../data/" becomes "/home/u/data.lock".
std::string DataFolderLock::lockPath(const std::string& dataDir) {
    // One name for every way of writing the folder's path, so that this process knows its own lock.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(dataDir.empty() ? "." : dataDir, ec).lexically_normal();
    std::string text = dir.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text + ".lock";
}

// True means this process holds the lock, false that another holder has it, and an error that no
// lock could be taken.
Result<bool> DataFolderLock::hold(const std::string& dataDir) {
    const std::string path = lockPath(dataDir);
    std::lock_guard<std::mutex> guard(heldMutex);
    // A second flock through a new descriptor would conflict even within one process, so a
    // repeated call is answered from the map.
    if (heldLocks().count(path)) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Close-on-exec keeps a started program from inheriting the descriptor and holding the lock
    // after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int code = errno;
        return Error{"cannot open the lock file " + path + ": " + std::generic_category().message(code),
                     fileErrorOf(code)};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return false;
        return Error{"cannot lock " + path + ": " + std::generic_category().message(code), fileErrorOf(code)};
    }
    heldLocks()[path] = fd;
    return true;
}

}  // namespace quorane::backend
