#pragma once
// HTTP GET into memory. A request is polled from the main thread until it is done.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/files.h"

namespace quorane::platform {

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError };

class HttpRequest {
public:
    virtual ~HttpRequest() = default;
    virtual bool done() const = 0;
    virtual HttpResult result() const = 0;  // ProtocolError: the server answered with an error status
    virtual long status() const = 0;        // 0 when no answer came
    virtual const Bytes& body() const = 0;
    virtual std::string contentType() const = 0;
    virtual std::string error() const = 0;  // what went wrong at the network level
    virtual double progress() const = 0;    // 0..1 while downloading, when the size is known
};

// What one request asks beyond the address.
struct HttpOptions {
    // The largest body this request takes; 0: the service's own cap. A body over the cap stops the
    // transfer and fails the request like a network failure (ConnectionError), with no body kept.
    std::size_t maxBodyBytes = 0;
};

class Http {
public:
    virtual ~Http() = default;
    virtual std::shared_ptr<HttpRequest> get(const std::string& url, const HttpOptions& options) = 0;
    std::shared_ptr<HttpRequest> get(const std::string& url) { return get(url, HttpOptions{}); }
};

}  // namespace quorane::platform
