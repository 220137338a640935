/*
 * Runs each HTTP GET on a worker thread and lets the main thread poll for the outcome without a
 * lock. get creates a Transfer owned jointly by the worker and the returned CurlRequest, so it
 * lives until both let go. The worker fills in the result fields and then sets done; CurlRequest
 * looks at done first and gives neutral values until then. In the other direction, one flag per
 * request and one for the whole service make libcurl's progress callback break a transfer off.
 */
#include "backends/network/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace quorane::backend {

struct CurlHttp::Transfer {
    std::string url;
    HttpLimits limits;
    std::shared_ptr<std::atomic<bool>> stopping;  // the service is going away
    std::atomic<bool> abandoned{false};           // nobody holds the request any more
    std::atomic<bool> done{false};
    // Atomic because, unlike the result fields, it is read while the worker still runs.
    std::atomic<double> progress{0};
    bool tooLarge = false;  // worker only
    // Written by the worker before `done` is set; read by the main thread after.
    platform::HttpResult result = platform::HttpResult::InProgress;
    long status = 0;
    platform::Bytes body;
    std::string contentType;
    std::string error;
};

namespace {

// libcurl's global setup is done once per process, however many CurlHttp objects there are.
std::once_flag curlInit;

using Transfer = CurlHttp::Transfer;

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Counts the bytes that really arrive, so the cap also holds when the server announces no size
    // or a wrong one.
    if (t->body.size() + n > t->limits.maxBodyBytes) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->body.insert(t->body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

// Called while no data comes too, so a dropped request or a closing service does not have to wait
// for the next bytes. Without an announced size total is 0 and the progress stays where it was.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->abandoned.load() || t->stopping->load()) return 1;  // aborts
    if (total > 0) {
        if (std::uint64_t(total) > t->limits.maxBodyBytes) {
            t->tooLarge = true;
            return 1;
        }
        t->progress.store(double(now) / double(total));
    }
    return 0;
}

// Runs on the worker. A transfer that breaks off gives ConnectionError with status 0 and no body;
// a complete answer of 400 or more gives ProtocolError and keeps its body; the rest is Success.
void perform(Transfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.result = platform::HttpResult::ConnectionError;
        t.error = "cannot start a transfer";
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which does not go well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Only the web: no file://, ftp:// or others, neither asked nor reached through a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, t.limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, t.limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quorane/1.0");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the curl handle, so it is copied before the cleanup.
    if (type) t.contentType = type;
    curl_easy_cleanup(curl);

    // Asked first, because a stop by a callback also leaves an error code whose text would hide
    // the real reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        t.result = platform::HttpResult::ConnectionError;
        t.error = "response too large";
        t.body.clear();
        t.body.shrink_to_fit();
    } else if (code != CURLE_OK) {
        t.result = platform::HttpResult::ConnectionError;
        t.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        t.body.clear();
    } else if (status >= 400) {
        t.result = platform::HttpResult::ProtocolError;
        t.status = status;
        t.error = "HTTP/1.1 " + std::to_string(status);
    } else {
        t.result = platform::HttpResult::Success;
        t.status = status;
    }
    if (t.result != platform::HttpResult::ConnectionError) t.progress.store(1);
}

class CurlRequest final : public platform::HttpRequest {
public:
    explicit CurlRequest(std::shared_ptr<Transfer> t) : t_(std::move(t)) {}
    // Does not wait for the worker, whose own share keeps the Transfer alive.
    ~CurlRequest() override { t_->abandoned.store(true); }
    // The acquire pairs with the release store in get: once this gives true, the worker's plain
    // fields are complete and no longer change, so the getters below can read them.
    bool done() const override { return t_->done.load(std::memory_order_acquire); }
    platform::HttpResult result() const override { return done() ? t_->result : platform::HttpResult::InProgress; }
    long status() const override { return done() ? t_->status : 0; }
    const platform::Bytes& body() const override { return done() ? t_->body : empty_; }
    std::string contentType() const override { return done() ? t_->contentType : std::string(); }
    std::string error() const override { return done() ? t_->error : std::string(); }
    double progress() const override { return t_->progress.load(); }

private:
    std::shared_ptr<Transfer> t_;
    // body returns a reference, which needs something to refer to before the transfer is done.
    platform::Bytes empty_;
};

}  // namespace

CurlHttp::CurlHttp(HttpLimits limits) : limits_(limits), stopping_(std::make_shared<std::atomic<bool>>(false)) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttp::~CurlHttp() {
    // Must come before the join, which would otherwise wait for running transfers to end by
    // themselves.
    stopping_->store(true);
    threads_.joinAll();
}

std::shared_ptr<platform::HttpRequest> CurlHttp::get(const std::string& url, const platform::HttpOptions& options) {
    auto t = std::make_shared<Transfer>();
    t->url = url;
    t->limits = limits_;
    // A request can lower the shared cap but not raise it: with 64 MiB shared, 1 MiB gives 1 MiB
    // and 100 MiB gives 64. A 0 keeps the shared cap.
    if (options.maxBodyBytes > 0) t->limits.maxBodyBytes = std::min(t->limits.maxBodyBytes, options.maxBodyBytes);
    t->stopping = stopping_;
    threads_.start([t] {
        perform(*t);
        // Has to stay the worker's last step on the Transfer, since the main thread may read the
        // results from here on.
        t->done.store(true, std::memory_order_release);
    });
    return std::make_shared<CurlRequest>(t);
}

}  // namespace quorane::backend
