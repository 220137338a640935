#pragma once
// The app's files in the page: the POSIX file layer over the folder the page keeps in the browser's
// database (IndexedDB, mounted when the page starts). Every change that completes inside a folder it keeps (a
// whole file written, a write stream committed, a rename, a removal) is flushed to the database at once;
// `whenStored` answers once the flush that covers the changes so far has ended. Files outside the kept
// folders (the page's temporary ones) live in memory only.
#include <functional>
#include <string>
#include <vector>

#include "backends/common/posix_files.h"

namespace quorane::backend {

class IdbFiles final : public PosixFiles {
public:
    // `kept`: the folders the page keeps in the database besides the data folder, whose changes are flushed
    // too.
    explicit IdbFiles(std::string dataDir, std::vector<std::string> kept = {})
        : PosixFiles(std::move(dataDir)), kept_(std::move(kept)) {}

    Result<void> createDir(const std::string& path) override;
    Result<void> writeAll(const std::string& path, std::span<const std::uint8_t> bytes) override;
    Result<void> remove(const std::string& path) override;
    Result<void> rename(const std::string& from, const std::string& to) override;
    Result<std::unique_ptr<platform::WriteStream>> openWrite(const std::string& path) override;
    Result<void> removeTree(const std::string& path) override;
    void whenStored(std::function<void(Result<void>)> done) override;
    // Every file of the page lives in its memory until the database takes it: the room left is what that
    // memory can still take (and never more than the file system says), and in the kept folders no more
    // than the browser's last estimate of what the database may still hold for the site.
    std::optional<std::uint64_t> freeSpace(const std::string& path) const override;
    // The page's hold of the data (site/lock.js): true while this page holds the browser's lock (or its
    // lease), false while another page does, an error where nothing can lock the data here.
    Result<bool> holdDataFolder() override;
    // The database's file names are text.
    bool keepsNameBytes() const override { return false; }

    // Answers the callers of whenStored whose changes the flushes have covered (after the tasks' pump).
    void pump();
    // Sees every file written whole (its full path), once it is complete.
    void onWritten(std::function<void(const std::string&)> written) { written_ = std::move(written); }

    // Starts writing the folder to the database (a write already under way is followed by another).
    static void flush();

private:
    // Whether a path lies in a folder the database keeps.
    bool inData(const std::string& path) const;
    template <typename T>
    T flushedIf(bool data, T result);
    void wrote(const std::string& path);

    struct Waiter {
        double changes = -1;  // the changes it waits for; -1 until the next pump counts them
        std::function<void(Result<void>)> done;
    };
    std::vector<std::string> kept_;
    std::vector<Waiter> waiting_;
    std::function<void(const std::string&)> written_;
    friend class FlushedWriteStream;
};

}  // namespace quorane::backend
