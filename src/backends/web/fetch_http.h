#pragma once
// HTTP GET through the browser's fetch. The page reads each answer as a stream, counting its bytes against
// the request's cap and its share of the announced size; the request asks the page how far it got whenever
// it is polled (on the frame), and takes the whole body into the program once the answer is complete.
// Only http and https addresses are fetched. A server of another site answers the page only when it lets
// other sites read it: its refusal, like an unreachable server, comes back as a network failure that says
// so. A request dropped before it finishes stops its transfer.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/http.h"

namespace quorane::backend {

// The limits every request shares; a request may ask for a smaller body cap of its own (HttpOptions).
struct FetchLimits {
    long answerTimeoutMs = 10'000;  // until the server's answer begins
    long totalTimeoutMs = 60'000;
    std::size_t maxBodyBytes = 64u * 1024 * 1024;
};

class FetchHttp final : public platform::Http {
public:
    explicit FetchHttp(FetchLimits limits = {}) : limits_(limits) {}

    using platform::Http::get;
    std::shared_ptr<platform::HttpRequest> get(const std::string& url, const platform::HttpOptions& options) override;

private:
    FetchLimits limits_;
};

}  // namespace quorane::backend
