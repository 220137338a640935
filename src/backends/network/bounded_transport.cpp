/*
 * Runs one libcurl transfer per getURL call, into a file or a memory buffer, and charges what
 * arrived to a TransferBudget held by reference. getURL checks the cancel flags, the budget and
 * the target path first, then hands a Sink on its stack to two libcurl callbacks: one stores the
 * bytes and enforces the cap, the other passes progress on and looks for a cancel. Both end a
 * transfer through their return value and leave a flag in the Sink, which getURL turns into the
 * budget's failure text. getDirList lets the library produce a listing and then drops the names
 * that are not plain.
 */
#include "backends/network/bounded_transport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorane::backend {
namespace {

constexpr std::uint64_t kMaxListingBytes = 4u * 1024u * 1024u;  // one folder listing

using Clock = std::chrono::steady_clock;

// Where one transfer puts what comes, and whether the budget still takes it.
struct Sink {
    TransferBudget& budget;
    // Stays -1 for a transfer into memory, which tells getURL there is nothing to close.
    int fd = -1;
    sword::SWBuf* buffer = nullptr;
    std::uint64_t cap = 0;  // this transfer's bytes
    std::uint64_t got = 0;
    // A full cap and a failed write reach getURL as the same libcurl write error, so the cause is
    // kept here.
    bool overCap = false, writeFailed = false, stopped = false;
    sword::StatusReporter* reporter = nullptr;
    bool* term = nullptr;
    Clock::time_point lastArrival = Clock::now();  // when bytes last came (or the transfer began)
};

// libcurl's write callback: a return other than n aborts the transfer. The cap is checked before
// storing, so a chunk that would pass it is dropped whole: with cap 100 and got 90, a chunk of 10
// still fits and one of 11 stores nothing.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink.got + n > sink.cap) {
        sink.overCap = true;
        return 0;  // the transfer ends here
    }
    if (sink.buffer) {
        sink.buffer->append(data, n);
    } else {
        // One write may take just part of the chunk, so the loop goes on from where the last call
        // stopped.
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(sink.fd, data + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                sink.writeFailed = true;
                return 0;
            }
            done += static_cast<std::size_t>(w);
        }
    }
    sink.got += n;
    sink.lastArrival = Clock::now();
    return n;
}

// libcurl calls this while no data comes too, so a cancel also ends a silent transfer. A non-zero
// return aborts it.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& sink = *static_cast<Sink*>(user);
    if (sink.reporter && total > 0)
        sink.reporter->update(static_cast<unsigned long>(total), static_cast<unsigned long>(now));
    const bool cancel = (sink.term && *sink.term) || (sink.budget.progress && sink.budget.progress->cancelled());
    if (cancel) sink.stopped = true;
    return cancel ? 1 : 0;
}

// Makes the folders of `path` under `root` that are missing, refusing to go through anything but a folder.
bool makeParents(const std::string& root, const std::string& path) {
    // Starts behind root and its slash, so root itself must exist already. The part after the last
    // slash is the file name and is not created: for root /t and path /t/a/b.conf this makes /t/a.
    std::size_t at = root.size() + 1;
    while (true) {
        const std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) return true;
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
        // EEXIST also comes back for a file or a link of that name. lstat does not follow links,
        // so both are refused here.
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        at = slash + 1;
    }
}

// 30000 gives "30 s", 1500 gives "1500 ms".
std::string seconds(long millis) {
    return millis % 1000 == 0 ? std::to_string(millis / 1000) + " s" : std::to_string(millis) + " ms";
}

}  // namespace

BoundedTransport::BoundedTransport(const char* host, sword::StatusReporter* reporter, TransferBudget& budget, bool ftp)
    : sword::CURLHTTPTransport(host, reporter), budget_(budget), ftp_(ftp) {}

// Works on the text alone. The prefix must end at a slash, so /t/ab is not inside /t/a. Depth then
// counts the named parts below root: a/../b ends at 1 and passes, a/.. ends at 0 and is root
// itself, and a/../../a/b is refused as soon as it climbs above root, though it comes back.
bool BoundedTransport::inside(const std::string& root, const std::string& path) {
    if (root.empty() || root[0] != '/' || path.size() <= root.size() || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return false;
    int depth = 0;
    std::size_t at = root.size() + 1;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string_view part(path.data() + at, slash - at);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        at = slash + 1;
    }
    return depth > 0;
}

bool BoundedTransport::plainName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 255) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast keeps the bytes of UTF-8 names, negative where char is signed, from counting as
        // control characters.
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < ' ' || c == 0x7f;
    });
}

char BoundedTransport::getURL(const char* destPath, const char* sourceURL, sword::SWBuf* destBuf) {
    budget_.failure.clear();
    if (term || (budget_.progress && budget_.progress->cancelled())) return -1;
    const std::string path = destPath ? destPath : "";
    const std::string url = sourceURL ? sourceURL : "";
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(budget_.deadline - Clock::now()).count();
    if (left <= 0) {
        budget_.failure = "the download took longer than it may";
        return -1;
    }
    // Also keeps the unsigned subtraction for the cap below from wrapping around.
    if (budget_.used >= budget_.maxBytes) {
        budget_.failure = "the repository sent more than expected";
        return -1;
    }
    Sink sink{budget_};
    sink.reporter = statusReporter;
    sink.term = &term;
    sink.cap = budget_.maxBytes - budget_.used;
    if (path.empty()) {
        if (!destBuf) return -1;
        sink.buffer = destBuf;
        // A listing is held in memory, so it gets the smaller limit: 4 MiB when 10 MiB are left, 1
        // MiB when 1 MiB is left.
        sink.cap = std::min<std::uint64_t>(sink.cap, kMaxListingBytes);
    } else {
        // The path is checked first, so that no folder is made for one that leads out of root.
        if (!inside(budget_.root, path) || !makeParents(budget_.root, path)) {
            budget_.failure = "the repository named a file outside the download's folder";
            return -1;
        }
        // O_NOFOLLOW makes the open fail when the last part is a link; O_TRUNC empties a file left
        // there earlier.
        sink.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (sink.fd < 0) {
            budget_.failure = std::string("cannot write the download: ") + std::strerror(errno);
            return -1;
        }
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        if (sink.fd >= 0) ::close(sink.fd);
        return -1;
    }
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Turns an HTTP status of 400 or more into an error, so that an error page is not stored as
    // the download.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // A size the server announces over what is left is refused before anything comes; one it does not
    // announce is stopped by the write callback.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
    // The whole transfer ends by the session's deadline; a stalled one (under a byte a second for the stall
    // time) ends sooner.
    const long stall = std::max(1L, budget_.stallMillis);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(stall, static_cast<long>(left)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds here, so the time is rounded up: 1500 ms becomes 2 s. A 0 would
    // switch the check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (stall + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, isUnverifiedPeerAllowed() ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, isUnverifiedPeerAllowed() ? 0L : 2L);
    if (ftp_) curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, isPassive() ? 1L : 0L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Charged after a failed transfer as well, so attempts that break off still use up the budget.
    budget_.used += sink.got;
    // close can report a write error that no write call did, so it can still fail a transfer
    // libcurl calls good.
    if (sink.fd >= 0 && ::close(sink.fd) != 0 && code == CURLE_OK) sink.writeFailed = true;

    if (code == CURLE_OK && !sink.writeFailed) return 0;
    // The flags are asked before libcurl's own message, which would just speak of an aborted
    // callback or a write error. A timeout counts as a stall when the last bytes are at least the
    // stall time old: with 30 s, bytes last seen 31 s ago mean the sender stopped, 5 s ago mean
    // the deadline passed.
    if (sink.stopped)
        budget_.failure = "cancelled";
    else if (sink.overCap || code == CURLE_FILESIZE_EXCEEDED)
        budget_.failure = "the repository sent more than expected";
    else if (sink.writeFailed)
        budget_.failure = "cannot write the download (is the disk full?)";
    else if (code == CURLE_OPERATION_TIMEDOUT && Clock::now() - sink.lastArrival >= std::chrono::milliseconds(stall))
        budget_.failure = "the repository stopped sending for " + seconds(stall);
    else if (code == CURLE_OPERATION_TIMEDOUT)
        budget_.failure = "the download took longer than it may";
    else
        budget_.failure = message[0] ? message : curl_easy_strerror(code);
    return -1;
}

std::vector<sword::DirEntry> BoundedTransport::getDirList(const char* dirURL) {
    std::vector<sword::DirEntry> listed =
        ftp_ ? RemoteTransport::getDirList(dirURL) : CURLHTTPTransport::getDirList(dirURL);
    std::vector<sword::DirEntry> kept;
    for (sword::DirEntry& entry : listed) {
        std::string name = entry.name.c_str();
        // plainName refuses any slash, so a folder's closing one goes first: "modules/" is kept as
        // "modules".
        if (entry.isDirectory && !name.empty() && name.back() == '/') name.pop_back();
        if (!plainName(name)) continue;
        entry.name = name.c_str();
        kept.push_back(entry);
    }
    return kept;
}

}  // namespace quorane::backend
