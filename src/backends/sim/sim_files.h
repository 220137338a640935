#pragma once
// The simulated device's files: the POSIX files of its data folder, and a disk that a script can fill, so
// that every write then fails as on a full disk (nothing is written, the cause is NoSpace).
#include <string>

#include "backends/common/posix_files.h"

namespace quorane::backend {

class SimFiles : public PosixFiles {
public:
    using PosixFiles::PosixFiles;

    void setFull(bool full) { full_ = full; }
    bool full() const { return full_; }

    Result<void> createDir(const std::string& path) override;
    Result<void> writeAll(const std::string& path, std::span<const std::uint8_t> bytes) override;
    Result<std::unique_ptr<platform::WriteStream>> openWrite(const std::string& path) override;
    Result<std::string> makeTempFolder(const std::string& prefix) override;
    // A full disk has no room left.
    std::optional<std::uint64_t> freeSpace(const std::string& path) const override {
        return full_ ? std::optional<std::uint64_t>(0) : PosixFiles::freeSpace(path);
    }

private:
    bool full_ = false;
};

}  // namespace quorane::backend
