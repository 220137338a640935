#pragma once
// Work that must not hold up a frame (decoding a large picture, cutting it, encoding one): it runs away from
// the frame loop, one job after another in the order given, and its answer comes back on the main thread,
// between frames. A backend without workers runs the job and its answer at once, inside run().
#include <functional>

namespace quorane::platform {

class Work {
public:
    virtual ~Work() = default;
    // Runs `job` off the frame loop, then `done` on the main thread. `job` must not touch what the main
    // thread is using (the element tree, the screens): it gets its inputs by value and leaves its results
    // for `done` to take.
    virtual void run(std::function<void()> job, std::function<void()> done) = 0;
};

// run() on `work`, or at once when there is no such service.
inline void runOffFrame(Work* work, std::function<void()> job, std::function<void()> done) {
    if (work) {
        work->run(std::move(job), std::move(done));
        return;
    }
    if (job) job();
    if (done) done();
}

}  // namespace quorane::platform
