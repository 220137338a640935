#pragma once
// The task service as a backend serves it: pump() hands the answers of ended jobs back on the frame thread;
// the backend calls it between frames.
#include <functional>

#include "platform/tasks.h"

namespace quorane::backend {

class FrameTasks : public platform::Tasks {
public:
    virtual void pump() = 0;
    // Drops every task (the app using them stopped).
    virtual void dropAll() = 0;
    // Called from any thread each time an answer comes to wait for pump(), so that a backend that sleeps
    // while nothing moves wakes for it at once. Set before the first task starts. Tasks answered inside
    // pump() itself need none.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }

protected:
    void wake() const {
        if (wake_) wake_();
    }

private:
    std::function<void()> wake_;
};

}  // namespace quorane::backend
