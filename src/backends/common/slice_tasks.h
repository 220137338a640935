#pragma once
// Tasks run between frames, on the frame loop's own turn, for a backend whose runs must repeat exactly (the
// simulated device) or that keeps all work in its frames. Each pump() gives every task started before it one
// slice: the job runs until it next looks whether it was asked to stop (TaskProgress::cancelled) or until it
// ends, and a job that ended has its answer handed back in the same pump. A job has a stack of its own (a
// thread), but it never runs beside the frame thread or another job: whoever does not have the turn waits
// for it. So the same frames give the same slices, whatever the machine's speed.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/common/frame_tasks.h"

namespace quorane::backend {

class SliceTasks final : public FrameTasks {
public:
    SliceTasks() = default;
    ~SliceTasks() override;
    SliceTasks(const SliceTasks&) = delete;
    SliceTasks& operator=(const SliceTasks&) = delete;

    Id start(std::shared_ptr<platform::TaskProgress> progress, std::function<void(platform::TaskProgress&)> job,
             std::function<void()> done) override;
    void drop(Id id) override;
    bool idle() const override { return jobs_.empty(); }
    void pump() override;
    // Asks every task to stop and runs each that has begun to its end at once; no answer is handed back.
    void dropAll() override;

private:
    struct Job;
    // Gives `job` the turn until its next look or its end (frame thread).
    void runSlice(Job& job);
    // Ends a slice at a look (the job's own thread).
    void yieldTurn(Job& job);
    void finish(std::shared_ptr<Job> job);

    std::mutex mutex_;
    std::condition_variable turn_;
    std::vector<std::shared_ptr<Job>> jobs_;  // in the order started; frame thread only
    Id next_ = 0;
};

}  // namespace quorane::backend
