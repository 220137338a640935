#pragma once
// The app's files in the page: the POSIX file layer over the folder the page keeps in the browser's
// database (IndexedDB, mounted when the page starts). Every change that completes (a whole file written, a
// write stream committed, a rename, a removal) is flushed to the database at once.
#include "backends/common/posix_files.h"

namespace quorane::backend {

class IdbFiles final : public PosixFiles {
public:
    explicit IdbFiles(std::string dataDir) : PosixFiles(std::move(dataDir)) {}

    Result<void> createDir(const std::string& path) override;
    Result<void> writeAll(const std::string& path, std::span<const std::uint8_t> bytes) override;
    Result<void> remove(const std::string& path) override;
    Result<void> rename(const std::string& from, const std::string& to) override;
    Result<std::unique_ptr<platform::WriteStream>> openWrite(const std::string& path) override;
    Result<void> removeTree(const std::string& path) override;

    // Starts writing the folder to the database (a write already under way is followed by another).
    static void flush();
};

}  // namespace quorane::backend
