#pragma once
// HTTP GET with libcurl, one worker thread per request. The request object is polled on the main thread;
// a request dropped before it finishes is abandoned (its transfer stops) without harm.
#include <cstddef>
#include <memory>
#include <string>

#include "backends/common/thread_group.h"
#include "platform/http.h"

namespace quorane::backend {

// The limits every request shares; a request may ask for a smaller body cap of its own (HttpOptions).
struct HttpLimits {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 60'000;
    std::size_t maxBodyBytes = 64u * 1024 * 1024;
};

class CurlHttp final : public platform::Http {
public:
    explicit CurlHttp(HttpLimits limits = {});
    ~CurlHttp() override;  // stops transfers still running and waits for their threads
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    using platform::Http::get;
    std::shared_ptr<platform::HttpRequest> get(const std::string& url, const platform::HttpOptions& options) override;

    struct Transfer;  // shared by a request and its worker

private:
    HttpLimits limits_;
    std::shared_ptr<std::atomic<bool>> stopping_;
    ThreadGroup threads_;
};

}  // namespace quorane::backend
