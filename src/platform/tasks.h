#pragma once
// Work that must not hold up a frame (a download, an import, a backup, a copy, decoding or encoding a large
// photo) runs as a task: the backend runs the job away from the frame loop, the job reports how far it is
// and looks whether it was asked to stop, and once it has ended its answer is handed back on the frame
// thread, between frames (in the backend's per-frame pump). App code never starts a thread of its own.
//
// The desktop runs jobs on a small pool of worker threads. The simulated device runs them between frames in
// slices, one job at a time and never beside the frame (a slice lasts until the job next looks whether it was
// asked to stop), so that the same script gives the same frames every time. A backend with a single thread
// may run a job whole inside its pump.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/result.h"

namespace quorane::platform {

// What a job and the frame thread share while it runs: how far the job is (0..1), a short line saying what
// it does, and whether the frame thread asked it to stop. It can also be used on its own, by code that
// runs a job's function directly (the command line, a test).
class TaskProgress {
public:
    TaskProgress() = default;
    TaskProgress(const TaskProgress&) = delete;
    TaskProgress& operator=(const TaskProgress&) = delete;

    // The job: how far it is, clamped to 0..1.
    void report(double fraction) { fraction_ = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction; }
    void setStatus(std::string status) {
        std::lock_guard lock(mutex_);
        status_ = std::move(status);
    }
    // The job: whether it was asked to stop. A job looks where it can stop and leave things as they were; a
    // backend that runs jobs in slices ends a slice at each look.
    bool cancelled() {
        if (checkpoint_) checkpoint_();
        return cancel_;
    }

    // The frame thread.
    double fraction() const { return fraction_; }
    std::string status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    void requestCancel() { cancel_ = true; }
    bool cancelRequested() const { return cancel_; }

    // The backend that runs the job: called at each look at cancelled(), before the answer is read. Set before
    // the job starts and left alone while it runs.
    void setCheckpoint(std::function<void()> checkpoint) { checkpoint_ = std::move(checkpoint); }

private:
    std::atomic<double> fraction_{0};
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    std::string status_;
    std::function<void()> checkpoint_;
};

class Tasks {
public:
    using Id = std::uint64_t;
    virtual ~Tasks() = default;

    // Runs `job` away from the frame loop with `progress`; once it has ended, `done` runs on the frame thread,
    // between frames. `job` must not touch what the frame thread uses (the element tree, the screens): it
    // gets its inputs by value and leaves its results where `done` takes them. What `job` holds is released
    // where it ran, not with the answer.
    virtual Id start(std::shared_ptr<TaskProgress> progress, std::function<void(TaskProgress&)> job,
                     std::function<void()> done) = 0;
    // Asks the task to stop and forgets it: its `done` never runs; a job that has not begun never runs.
    virtual void drop(Id id) = 0;
    // True when no job waits, runs, or has an answer not yet handed back.
    virtual bool idle() const = 0;

    // start() for a job that reports nothing.
    Id run(std::function<void()> job, std::function<void()> done) {
        return start(
            std::make_shared<TaskProgress>(), [job = std::move(job)](TaskProgress&) { job(); }, std::move(done));
    }
};

// One task of a screen, with a typed answer: started, watched (progress, status), asked to stop, and its
// answer either taken once it is done (polled each frame) or passed to `done` on the frame thread. Going
// away, it drops a task still running.
template <typename T>
class Task {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { abandon(); }

    // Starts `job` on `tasks`; a task this one still runs is dropped first. An exception out of `job` is its
    // answer's error.
    void start(Tasks& tasks, std::function<Result<T>(TaskProgress&)> job, std::function<void(Result<T>)> done = {}) {
        abandon();
        auto state = std::make_shared<State>();
        state->progress = std::make_shared<TaskProgress>();
        state_ = state;
        tasks_ = &tasks;
        id_ = tasks.start(
            state->progress,
            [state, job = std::move(job)](TaskProgress& progress) {
                try {
                    state->result.emplace(job(progress));
                } catch (const std::exception& e) {
                    state->result.emplace(Error{e.what()});
                } catch (...) {
                    state->result.emplace(Error{"the task failed"});
                }
            },
            [this, state, done = std::move(done)] {
                state->ended = true;
                if (!done) return;
                Result<T> r = std::move(*state->result);
                if (state_ == state) state_.reset();
                done(std::move(r));
            });
    }

    bool running() const { return state_ && !state_->ended; }
    bool done() const { return state_ && state_->ended; }
    // The answer, once done: the task is empty again afterwards.
    Result<T> take() {
        Result<T> r = std::move(*state_->result);
        state_.reset();
        return r;
    }
    double progress() const { return state_ ? state_->progress->fraction() : 0; }
    std::string status() const { return state_ ? state_->progress->status() : std::string(); }
    // Asks the job to stop; it still ends and answers (the answer says what it did).
    void cancel() {
        if (state_) state_->progress->requestCancel();
    }
    // Asks a running job to stop and forgets it.
    void abandon() {
        if (state_ && !state_->ended && tasks_) tasks_->drop(id_);
        state_.reset();
    }

private:
    struct State {
        std::shared_ptr<TaskProgress> progress;
        std::optional<Result<T>> result;  // written by the job, read on the frame thread after it ended
        bool ended = false;               // frame thread only
    };
    std::shared_ptr<State> state_;
    Tasks* tasks_ = nullptr;
    Tasks::Id id_ = 0;
};

}  // namespace quorane::platform
