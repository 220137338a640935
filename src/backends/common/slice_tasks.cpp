#include "backends/common/slice_tasks.h"

#include <algorithm>

namespace quorane::backend {

struct SliceTasks::Job {
    Id id = 0;
    std::shared_ptr<platform::TaskProgress> progress;
    std::function<void(platform::TaskProgress&)> job;
    std::function<void()> done;
    std::thread thread;
    std::thread::id threadId;  // set by the job's thread before the job runs
    bool begun = false;
    bool jobsTurn = false;  // guarded by mutex_
    bool ended = false;     // guarded by mutex_
    bool dropped = false;   // frame thread only
};

SliceTasks::~SliceTasks() {
    dropAll();
}

platform::Tasks::Id SliceTasks::start(std::shared_ptr<platform::TaskProgress> progress,
                                      std::function<void(platform::TaskProgress&)> job, std::function<void()> done) {
    auto j = std::make_shared<Job>();
    j->id = ++next_;
    j->progress = progress ? std::move(progress) : std::make_shared<platform::TaskProgress>();
    j->job = std::move(job);
    j->done = std::move(done);
    jobs_.push_back(std::move(j));
    return next_;
}

void SliceTasks::drop(Id id) {
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [id](const auto& j) { return j->id == id; });
    if (it == jobs_.end()) return;
    Job& j = **it;
    j.progress->requestCancel();
    j.dropped = true;
    // A job that has not begun never runs; one that has goes on in later slices, to its end.
    if (!j.begun) jobs_.erase(it);
}

void SliceTasks::runSlice(Job& j) {
    std::unique_lock lock(mutex_);
    j.jobsTurn = true;
    if (!j.begun) {
        j.begun = true;
        j.progress->setCheckpoint([this, &j] {
            if (std::this_thread::get_id() == j.threadId) yieldTurn(j);
        });
        j.thread = std::thread([this, &j] {
            {
                std::unique_lock own(mutex_);
                j.threadId = std::this_thread::get_id();
                turn_.wait(own, [&] { return j.jobsTurn; });
            }
            if (j.job) j.job(*j.progress);
            j.job = nullptr;  // what the job held goes with its own thread
            j.progress->setCheckpoint({});
            std::lock_guard own(mutex_);
            j.ended = true;
            j.jobsTurn = false;
            turn_.notify_all();
        });
    } else {
        turn_.notify_all();
    }
    turn_.wait(lock, [&] { return !j.jobsTurn; });
}

void SliceTasks::yieldTurn(Job& j) {
    std::unique_lock lock(mutex_);
    j.jobsTurn = false;
    turn_.notify_all();
    turn_.wait(lock, [&] { return j.jobsTurn; });
}

void SliceTasks::finish(std::shared_ptr<Job> j) {
    if (j->thread.joinable()) j->thread.join();
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), j));
    if (!j->dropped && j->done) j->done();
}

void SliceTasks::pump() {
    // The tasks started before this pump; those an answer starts get their first slice at the next one.
    const std::vector<std::shared_ptr<Job>> now = jobs_;
    for (const auto& j : now) {
        if (std::find(jobs_.begin(), jobs_.end(), j) == jobs_.end()) continue;  // dropped by an answer
        runSlice(*j);
        bool ended;
        {
            std::lock_guard lock(mutex_);
            ended = j->ended;
        }
        if (ended) finish(j);
    }
}

void SliceTasks::dropAll() {
    while (!jobs_.empty()) {
        std::shared_ptr<Job> j = jobs_.front();
        j->progress->requestCancel();
        j->dropped = true;
        if (!j->begun) {
            jobs_.erase(jobs_.begin());
            continue;
        }
        for (;;) {
            runSlice(*j);
            std::lock_guard lock(mutex_);
            if (j->ended) break;
        }
        finish(j);
    }
}

}  // namespace quorane::backend
