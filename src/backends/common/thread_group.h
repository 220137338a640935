#pragma once
// Threads started for one job each; joined when the group is destroyed.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quorane::backend {

class ThreadGroup {
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() { joinAll(); }
    void start(std::function<void()> job);
    void joinAll();

private:
    struct Slot {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void reap();  // joins the threads whose job is over
    std::mutex mutex_;
    std::list<Slot> slots_;
};

}  // namespace quorane::backend
