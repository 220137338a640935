#pragma once
// Work that must not freeze the frame loop (downloads, conversions, backups) runs on a thread of its own;
// the screen that started it polls `done()` once per frame and then takes the result on the main thread.
// A screen that goes away while its task runs only asks it to stop (its `cancel` flag) and leaves it: the
// task's state is shared, so the thread ends safely on its own.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/result.h"

namespace quorane {

// How many background tasks are running in the process (the script driver's `settle` waits for none).
int runningBackgroundTasks();
void countBackgroundTask(int delta);

template <typename T>
class BackgroundTask {
public:
    BackgroundTask() = default;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    ~BackgroundTask() { abandon(); }

    // Starts `work` on its own thread; `stop` is called when the task is abandoned.
    void start(std::function<Result<T>()> work, std::function<void()> stop = {}) {
        abandon();
        state_ = std::make_shared<State>();
        state_->stop = std::move(stop);
        countBackgroundTask(1);
        std::thread([state = state_, work = std::move(work)] {
            Result<T> r = work();
            state->result.emplace(std::move(r));
            state->finished = true;
            countBackgroundTask(-1);
        }).detach();
    }
    bool running() const { return state_ && !state_->finished; }
    bool done() const { return state_ && state_->finished; }
    // The result, once: the task is empty again afterwards.
    Result<T> take() {
        Result<T> r = std::move(*state_->result);
        state_.reset();
        return r;
    }
    // Asks a running task to stop and forgets it.
    void abandon() {
        if (state_ && !state_->finished && state_->stop) state_->stop();
        state_.reset();
    }

private:
    struct State {
        std::atomic<bool> finished{false};
        std::optional<Result<T>> result;
        std::function<void()> stop;
    };
    std::shared_ptr<State> state_;
};

}  // namespace quorane
