#pragma once
// Files and folders on a POSIX file system. Paths are full paths (the app forms them from dataPath()).
// writeAll and openWrite replace a file atomically (posix_write_stream.h): the bytes go to a temporary file
// in the same folder, which is flushed to the disk and then renamed over the old file, and the folder is
// synced; a crash or power loss at any moment leaves either the old file or the new one. A symbolic link is
// written through (its target is replaced, in the target's folder); anything at the path that is not a
// regular file, or a file that cannot be read, is refused and left as it is. Folder swaps use the
// interface's two renames, each synced.
#include "platform/files.h"

namespace quorane::backend {

class PosixFiles : public platform::Files {
public:
    // `dataDir` is the app data folder; it is created when missing.
    explicit PosixFiles(std::string dataDir);

    std::string dataPath() const override { return dataDir_; }
    bool exists(const std::string& path) const override;
    bool dirExists(const std::string& path) const override;
    Result<void> createDir(const std::string& path) override;
    Result<platform::Bytes> readAll(const std::string& path) const override;
    Result<void> writeAll(const std::string& path, std::span<const std::uint8_t> bytes) override;
    Result<void> remove(const std::string& path) override;  // success too when there was no such file
    Result<void> rename(const std::string& from, const std::string& to) override;
    // Leaves out the temporary files of writes that a crash interrupted.
    std::vector<std::string> listFiles(const std::string& dir) const override;

    platform::FileInfo info(const std::string& path) const override;
    std::optional<DateTime> modifiedTime(const std::string& path) const override;
    Result<std::unique_ptr<platform::ReadStream>> openRead(const std::string& path) const override;
    Result<std::unique_ptr<platform::WriteStream>> openWrite(const std::string& path) override;
    // Leaves out the temporary files of interrupted writes, as listFiles does.
    Result<std::vector<platform::TreeEntry>> listTree(const std::string& dir) const override;
    Result<void> removeTree(const std::string& path) override;
    // In $TMPDIR, else /tmp; private to the user.
    Result<std::string> makeTempFolder(const std::string& prefix) override;
    std::string fullPath(const std::string& path) const override;
    std::string resolvedPath(const std::string& path) const override;
    // A link, or a folder on another file system than its parent's, or one the system lists as mounted.
    bool staysInPlace(const std::string& path) const override;
    // What the file system gives a user without special rights (statvfs's f_bavail).
    std::optional<std::uint64_t> freeSpace(const std::string& path) const override;
    // The lock beside the data folder, held by the process until it ends (data_folder_lock.h).
    Result<bool> holdDataFolder() override;

    // Whether a file name is one of writeAll's temporary files (".tmp-XXXXXX", or ".NAME.tmp-XXXXXX" as
    // earlier versions named them).
    static bool isTemporaryName(const std::string& name);
    // Deletes the temporary files that interrupted writes left anywhere under the data folder, when they
    // have not changed for `olderThanSeconds` (a write in progress keeps its file fresh). Returns their paths.
    std::vector<std::string> removeStaleTemporaryFiles(int olderThanSeconds = 600);

private:
    std::string dataDir_;
};

}  // namespace quorane::backend
