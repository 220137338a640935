#pragma once
// HTTP GET into memory. A request is polled from the main thread until it is done.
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

class Http {
public:
    virtual ~Http() = default;
    virtual std::shared_ptr<HttpRequest> get(const std::string& url) = 0;
};

}  // namespace quorane::platform
