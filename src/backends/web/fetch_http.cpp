/*
 * Starts a fetch through the page's script and polls it from C++. While the transfer runs, the
 * request object holds little more than the page's id for it. The getters first give settle() a
 * chance to ask the page whether that id is finished; the poll that finds it so copies result,
 * texts and body into the mutable fields and releases the page's record. Later calls answer from
 * those fields. Nothing is pushed to C++, so a caller learns of the end by polling.
 */
#include "backends/web/fetch_http.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

namespace quorane::backend {
namespace {

// The cap and the timeouts cross as doubles, the page's own number type, which holds whole numbers
// exactly up to 2^53.
EM_JS(int, quoraneHttpStart, (const char* url, double cap, double answerMs, double totalMs), {
    return Module.quoraneHttp.start(UTF8ToString(url), cap, answerMs, totalMs);
});
EM_JS(int, quoraneHttpFinished, (int id), { return Module.quoraneHttp.finished(id) ? 1 : 0; });
EM_JS(double, quoraneHttpProgress, (int id), { return Module.quoraneHttp.progress(id); });
// The outcome of a finished request: its result (as platform::HttpResult counts), status and body size.
EM_JS(void, quoraneHttpOutcome, (int id, int* result, int* status, int* size), {
    const r = Module.quoraneHttp.outcome(id);
    HEAP32[result >> 2] = r.result;
    HEAP32[status >> 2] = r.status;
    HEAP32[size >> 2] = r.size;
});
// 0 the content type, 1 the network error; freed by the caller.
EM_JS(char*, quoraneHttpText, (int id, int which), {
    const r = Module.quoraneHttp.outcome(id);
    return allocateUTF8(which === 0 ? r.type : r.error);
});
EM_JS(void, quoraneHttpTakeBody, (int id, unsigned char* out), { Module.quoraneHttp.takeBody(id, out); });
EM_JS(void, quoraneHttpForget, (int id), { Module.quoraneHttp.forget(id); });

std::string takeText(int id, int which) {
    char* text = quoraneHttpText(id, which);
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

class FetchRequest final : public platform::HttpRequest {
public:
    explicit FetchRequest(int id) : id_(id) {}
    // A transfer still running stops; a finished one has nothing left in the page.
    ~FetchRequest() override {
        if (!finished_) quoraneHttpForget(id_);
    }

    bool done() const override {
        settle();
        return finished_;
    }
    platform::HttpResult result() const override { return done() ? result_ : platform::HttpResult::InProgress; }
    long status() const override { return done() ? status_ : 0; }
    // The reference points at the request's own buffer: it is empty until the answer is complete
    // and must not outlive the request.
    const platform::Bytes& body() const override {
        settle();
        return body_;
    }
    std::string contentType() const override { return done() ? contentType_ : std::string(); }
    std::string error() const override { return done() ? error_ : std::string(); }
    double progress() const override { return done() ? progress_ : quoraneHttpProgress(id_); }

private:
    // Takes the answer from the page once it is complete.
    void settle() const {
        // The finished_ test comes first, so a settled request does not ask the page about an id
        // it has already forgotten.
        if (finished_ || !quoraneHttpFinished(id_)) return;
        int result = 0, status = 0, size = 0;
        quoraneHttpOutcome(id_, &result, &status, &size);
        // The cast checks nothing: the page's numbers have to match the enumerator values.
        result_ = platform::HttpResult(result);
        status_ = status;
        contentType_ = takeText(id_, 0);
        error_ = takeText(id_, 1);
        // A negative size counts as 0. The buffer gets its full size before the page is handed a
        // raw pointer to fill.
        body_.resize(std::size_t(std::max(size, 0)));
        if (!body_.empty()) quoraneHttpTakeBody(id_, body_.data());
        // A connection error keeps the share reached, so one that broke off at 0.4 goes on
        // reporting 0.4; other results report 1.0.
        progress_ = result_ == platform::HttpResult::ConnectionError ? quoraneHttpProgress(id_) : 1.0;
        // Comes after the last read by id. With finished_ set next, the destructor does not forget
        // the id a second time.
        quoraneHttpForget(id_);
        finished_ = true;
    }

    int id_;
    // Filled on the first poll that finds the answer complete.
    mutable bool finished_ = false;
    mutable platform::HttpResult result_ = platform::HttpResult::InProgress;
    mutable long status_ = 0;
    mutable platform::Bytes body_;
    mutable std::string contentType_, error_;
    mutable double progress_ = 0;
};

}  // namespace

std::shared_ptr<platform::HttpRequest> FetchHttp::get(const std::string& url, const platform::HttpOptions& options) {
    std::size_t cap = limits_.maxBodyBytes;
    // A request can lower the shared cap but not raise it, and 0 means it has none of its own.
    // With a shared cap of 64 MiB, asking for 1 MiB gives 1 MiB and asking for 100 MiB gives 64
    // MiB.
    if (options.maxBodyBytes > 0) cap = std::min(cap, options.maxBodyBytes);
    const int id = quoraneHttpStart(url.c_str(), double(cap), double(limits_.answerTimeoutMs),
                                    double(limits_.totalTimeoutMs));
    return std::make_shared<FetchRequest>(id);
}

}  // namespace quorane::backend
