#pragma once
// The transport the module library's install manager downloads through, kept within bounds: it writes only
// under one folder (a name from a repository that leads elsewhere is refused before anything is written),
// every transfer of a session counts against one byte budget and one deadline, and a transfer that stalls
// for the stall time ends. Folder listings keep plain names only (no "..", no "/", nothing hidden).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <sword/curlhttpt.h>
#include <sword/filemgr.h>
#include <sword/remotetrans.h>

#include "platform/tasks.h"

namespace quorane::backend {

// What the transfers of one session may take together, and what stopped one.
struct TransferBudget {
    std::string root;  // the folder every file is written under (a temporary folder of the session)
    std::chrono::steady_clock::time_point deadline;
    std::uint64_t maxBytes = 0;  // all transfers together, listings included
    std::uint64_t used = 0;
    long stallMillis = 30000;  // a transfer that receives nothing for this long ends
    platform::TaskProgress* progress = nullptr;
    std::string failure;  // why the last transfer failed ("took longer than 120 s"), empty when it did not
};

class BoundedTransport final : public sword::CURLHTTPTransport {
public:
    // `ftp`: the repository is an "ftp://" one (listings in the FTP form), else HTTP or HTTPS (HTML listings).
    BoundedTransport(const char* host, sword::StatusReporter* reporter, TransferBudget& budget, bool ftp);

    // Downloads `sourceURL` into `destPath` (a file under the budget's root) or, with no path, into `destBuf`.
    // 0 when it came whole.
    char getURL(const char* destPath, const char* sourceURL, sword::SWBuf* destBuf = nullptr) override;
    std::vector<sword::DirEntry> getDirList(const char* dirURL) override;

    // Whether `path` lies inside `root` once "." and ".." are resolved (by name: the folder is the session's
    // own and holds no links). An absolute or empty `path` is outside.
    static bool inside(const std::string& root, const std::string& path);
    // Whether a name from a listing or an archive is a plain file name: not empty, not hidden, no folder.
    static bool plainName(const std::string& name);

private:
    TransferBudget& budget_;
    bool ftp_;
};

}  // namespace quorane::backend
