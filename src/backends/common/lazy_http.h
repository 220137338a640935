#pragma once
// HTTP of the network library (see network_library.h). The library is opened in a task the first time a
// request is made, so that the frame never waits for it: until it is open, a request is in progress.
#include <memory>
#include <vector>

#include "platform/http.h"
#include "platform/tasks.h"

namespace quorane::backend {

class LazyHttp final : public platform::Http {
public:
    explicit LazyHttp(platform::Tasks& tasks) : tasks_(tasks) {}
    ~LazyHttp() override;
    LazyHttp(const LazyHttp&) = delete;
    LazyHttp& operator=(const LazyHttp&) = delete;

    using platform::Http::get;
    std::shared_ptr<platform::HttpRequest> get(const std::string& url, const platform::HttpOptions& options) override;

    class Pending;  // a request made before the library was open

private:
    void opened();

    platform::Tasks& tasks_;
    std::unique_ptr<platform::Http> real_;
    std::string error_;  // why the library could not be opened
    bool opening_ = false;
    platform::Tasks::Id opener_ = 0;
    std::vector<std::weak_ptr<Pending>> pending_;
};

}  // namespace quorane::backend
