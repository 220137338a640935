#pragma once
// Tasks for a single-threaded page: each job started runs whole, from its start to its end, in the next
// pump, on the frame loop's own turn, and its answer is handed back in the same pump.
#include <deque>
#include <memory>

#include "backends/common/frame_tasks.h"

namespace quorane::backend {

class WholeTasks final : public FrameTasks {
public:
    Id start(std::shared_ptr<platform::TaskProgress> progress, std::function<void(platform::TaskProgress&)> job,
             std::function<void()> done) override;
    void drop(Id id) override;
    bool idle() const override { return waiting_.empty(); }
    void pump() override;
    void dropAll() override { waiting_.clear(); }

private:
    struct Job {
        Id id = 0;
        std::shared_ptr<platform::TaskProgress> progress;
        std::function<void(platform::TaskProgress&)> job;
        std::function<void()> done;
    };
    std::deque<Job> waiting_;
    Id next_ = 1;
};

}  // namespace quorane::backend
