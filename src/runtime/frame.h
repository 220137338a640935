#pragma once
// Timed sequences: coroutines that read like step lists.
//
//   Sequence Toast(std::string title, std::string text) {
//       anim->setBool("On", true);
//       co_await Wait(5);
//       anim->setBool("On", false);
//   }
//
// A sequence is started by its behaviour (`startSequence(Toast(...))`), runs at once up to its first wait, and
// is resumed by the frame loop when the wait is over. Waits count frame time. A sequence ends with the
// behaviour that started it: destroying the behaviour destroys the coroutine frame unfinished.
#include <coroutine>
#include <exception>
#include <functional>

namespace quorane {

struct SequenceWait {
    enum class Kind { None, Seconds, Frame, Until } kind = Kind::None;
    double seconds = 0;
    std::function<bool()> until;
};

class Sequence {
public:
    struct promise_type {
        SequenceWait wait;
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};

// `co_await Wait(seconds)`: resume on the first frame at which that much frame time has passed.
struct Wait {
    double seconds;
    explicit Wait(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = {SequenceWait::Kind::Seconds, seconds, {}};
    }
    void await_resume() const noexcept {}
};

// `co_await NextFrame()`: resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = {SequenceWait::Kind::Frame, 0, {}}; }
    void await_resume() const noexcept {}
};

// `co_await Until([req] { return req->done(); })`: test now and then once per frame.
// Capture plain pointers or references in the condition: g++ 12 mishandles the destruction of temporaries
// that own resources (a captured shared_ptr) inside a co_await expression.
struct Until {
    std::function<bool()> condition;
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h) { h.promise().wait = {SequenceWait::Kind::Until, 0, std::move(condition)}; }
    void await_resume() const noexcept {}
};

}  // namespace quorane
