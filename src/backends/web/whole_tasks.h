#pragma once
// Tasks for a single-threaded page: each job started runs whole, from its start to its end, on the frame
// loop's own turn, and its answer is handed back in the same pump. A job waits a few frames first, so that
// what the screen shows for it (a task panel with its line and bar) is drawn before the page stops for it.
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
    // A quarter of a second at the page's usual rate: a task panel's opening.
    static constexpr int kFramesBefore = 15;

    struct Job {
        Id id = 0;
        std::shared_ptr<platform::TaskProgress> progress;
        std::function<void(platform::TaskProgress&)> job;
        std::function<void()> done;
        int framesLeft = kFramesBefore;
    };
    std::deque<Job> waiting_;
    Id next_ = 1;
};

}  // namespace quorane::backend
