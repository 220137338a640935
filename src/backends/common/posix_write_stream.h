#pragma once
// A file written whole on a POSIX file system: the bytes go to a temporary file (".tmp-XXXXXX") in the
// target's folder; `commit()` flushes it to the disk, renames it over the target and syncs the folder, so
// that a crash or power loss at any moment leaves either the old file or the new one. Without a commit the
// temporary file is removed and the target stays as it was.
//
// A symbolic link is written through (the file it points to is replaced, in that file's folder); anything
// at the path that is not a regular file, or a file that cannot be read, is refused and left as it is.
#include <memory>
#include <string>

#include "platform/result.h"
#include "platform/write_stream.h"

namespace quorane::backend {

class PosixWriteStream final : public platform::WriteStream {
public:
    // Prepares the temporary file for `path`; an error when the path cannot be written.
    static Result<std::unique_ptr<PosixWriteStream>> open(const std::string& path);
    ~PosixWriteStream() override;
    PosixWriteStream(const PosixWriteStream&) = delete;
    PosixWriteStream& operator=(const PosixWriteStream&) = delete;

    Result<void> write(std::span<const std::uint8_t> bytes) override;
    Result<void> commit() override;
    std::string pendingPath() const override { return temp_; }

private:
    PosixWriteStream(std::string path, std::string target, std::string temp, int fd);
    Error abandon(const std::string& what);

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file replaced: the path, or the end of its chain of links
    std::string temp_;
    int fd_ = -1;
};

// The cause of a failed write, from its errno.
platform::FileError fileErrorOf(int code);

// Makes a rename inside `dir` durable. Some file systems cannot sync a folder; the rename stands anyway.
void syncFolder(const std::string& dir);

}  // namespace quorane::backend
