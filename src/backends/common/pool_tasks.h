#pragma once
// Tasks on a small pool of worker threads, in the order they were started; their answers wait for pump().
// Jobs still waiting when the pool goes are run first (a photo on its way to its file is written); their
// answers are not handed back any more. A pool made held starts its threads only once it is let go
// (`release()`): the jobs started meanwhile wait for it, so that the start of the app shares its first frame
// with no other work.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "backends/common/frame_tasks.h"

namespace quorane::backend {

class PoolTasks final : public FrameTasks {
public:
    enum class Start { Now, Held };
    explicit PoolTasks(int workers, Start start = Start::Now);
    ~PoolTasks() override;
    PoolTasks(const PoolTasks&) = delete;
    PoolTasks& operator=(const PoolTasks&) = delete;

    Id start(std::shared_ptr<platform::TaskProgress> progress, std::function<void(platform::TaskProgress&)> job,
             std::function<void()> done) override;
    void drop(Id id) override;
    bool idle() const override;
    void pump() override;
    // Jobs that have not begun never run; those running are asked to stop; no answer is handed back.
    void dropAll() override;
    // A held pool starts its workers, and the jobs waiting begin; nothing for a pool that runs.
    void release();

private:
    struct Job {
        Id id = 0;
        std::shared_ptr<platform::TaskProgress> progress;
        std::function<void(platform::TaskProgress&)> job;
        std::function<void()> done;
    };
    struct Answer {
        Id id = 0;
        std::function<void()> done;
    };
    void work();
    int workerCount_;

    mutable std::mutex mutex_;
    std::condition_variable jobs_;
    std::deque<Job> waiting_;
    std::deque<Answer> answers_;
    std::vector<std::pair<Id, std::shared_ptr<platform::TaskProgress>>> running_;
    std::set<Id> dropped_;  // running, their answers not wanted
    Id next_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorane::backend
