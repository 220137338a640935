/*
 * Gives out HTTP requests at once, even while the network library is still being opened. The first
 * get() starts the one opening task and queues a Pending; later calls join the queue. When the
 * task ends, opened() keeps either the real client or the error and settles the queue, and from
 * then on get() uses that outcome directly. The state has no lock: get() and opened() must run on
 * the same thread.
 */
#include "backends/common/lazy_http.h"

#include "backends/common/network_library.h"

namespace quorane::backend {

// A request waiting for the library: in progress until it is open, then the library's own request (or a
// network failure that says why the library could not be opened).
class LazyHttp::Pending final : public platform::HttpRequest {
public:
    Pending(std::string url, platform::HttpOptions options) : url_(std::move(url)), options_(options) {}

    // With no client, `error` must not be empty: done() and result() tell failure from waiting by
    // that text alone, so the request would stay in progress.
    void start(platform::Http* http, const std::string& error) {
        if (http) real_ = http->get(url_, options_);
        else error_ = error;
    }

    bool done() const override { return real_ ? real_->done() : !error_.empty(); }
    platform::HttpResult result() const override {
        if (real_) return real_->result();
        return error_.empty() ? platform::HttpResult::InProgress : platform::HttpResult::ConnectionError;
    }
    long status() const override { return real_ ? real_->status() : 0; }
    const platform::Bytes& body() const override { return real_ ? real_->body() : empty_; }
    std::string contentType() const override { return real_ ? real_->contentType() : std::string(); }
    std::string error() const override { return real_ ? real_->error() : error_; }
    double progress() const override { return real_ ? real_->progress() : 0; }

private:
    std::string url_;
    platform::HttpOptions options_;
    std::shared_ptr<platform::HttpRequest> real_;
    std::string error_;
    platform::Bytes empty_;
};

LazyHttp::~LazyHttp() {
    // The task's answer captures `this`, so it must not run once this object is gone.
    if (opening_) tasks_.drop(opener_);
}

std::shared_ptr<platform::HttpRequest> LazyHttp::get(const std::string& url, const platform::HttpOptions& options) {
    if (real_) return real_->get(url, options);
    auto pending = std::make_shared<Pending>(url, options);
    if (!error_.empty()) {
        pending->start(nullptr, error_);
        return pending;
    }
    pending_.push_back(pending);
    if (!opening_) {
        opening_ = true;
        // The job touches no member, as it runs outside the frame; members change only in the
        // answer.
        opener_ = tasks_.run([] { (void)networkLibrary(); }, [this] { opened(); });
    }
    return pending;
}

void LazyHttp::opened() {
    opening_ = false;
    auto library = networkLibrary();  // open already: answers at once
    if (library) real_.reset(library->http());
    else error_ = library.error();
    // The queue is emptied before any request starts, so the loop walks a list nothing else can
    // change. A request its caller has let go of is never sent.
    std::vector<std::weak_ptr<Pending>> waiting;
    waiting.swap(pending_);
    for (const auto& w : waiting)
        if (auto p = w.lock()) p->start(real_.get(), error_);
}

}  // namespace quorane::backend
