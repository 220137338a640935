/*
 * Puts a switchable full disk in front of the POSIX file calls: while full_ is set, each override
 * returns a NoSpace error before reaching the base class, so the disk is left unchanged.
 */
#include "backends/sim/sim_files.h"

namespace quorane::backend {
namespace {

Error noSpace(const std::string& what, const std::string& path) {
    return Error{what + " " + path + ": No space left on device", platform::FileError::NoSpace};
}

}  // namespace

Result<void> SimFiles::createDir(const std::string& path) {
    // A folder that already exists needs no room, so that call still goes to the base class on a
    // full disk.
    if (full_ && !dirExists(path)) return noSpace("cannot create the folder", path);
    return PosixFiles::createDir(path);
}

Result<void> SimFiles::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (full_) return noSpace("cannot create a temporary file for", path);
    return PosixFiles::writeAll(path, bytes);
}

Result<std::unique_ptr<platform::WriteStream>> SimFiles::openWrite(const std::string& path) {
    if (full_) return noSpace("cannot create a temporary file for", path);
    return PosixFiles::openWrite(path);
}

Result<std::string> SimFiles::makeTempFolder(const std::string& prefix) {
    if (full_) return noSpace("cannot create a temporary folder", prefix);
    return PosixFiles::makeTempFolder(prefix);
}

}  // namespace quorane::backend
