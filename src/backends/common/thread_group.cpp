/*
 * Runs each job on its own thread and joins finished ones whenever another starts, so they do not
 * pile up until joinAll.
 */
#include "backends/common/thread_group.h"

namespace quorane::backend {

void ThreadGroup::start(std::function<void()> job) {
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread t([job = std::move(job), finished] {
        job();
        finished->store(true, std::memory_order_release);
    });
    std::lock_guard lock(mutex_);
    slots_.push_back({std::move(t), finished});
}

void ThreadGroup::reap() {
    std::list<Slot> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = slots_.begin(); it != slots_.end();) {
            auto next = std::next(it);
            if (it->finished->load(std::memory_order_acquire)) done.splice(done.end(), slots_, it);
            it = next;
        }
    }
    // Joined outside the lock, so other threads can use the group meanwhile.
    for (auto& s : done) s.thread.join();
}

void ThreadGroup::joinAll() {
    // A running job may itself call start, which needs the mutex: joining happens unlocked, and
    // the loop repeats until no new threads appear.
    for (;;) {
        std::list<Slot> all;
        {
            std::lock_guard lock(mutex_);
            all.swap(slots_);
        }
        if (all.empty()) return;
        for (auto& s : all) s.thread.join();
    }
}

}  // namespace quorane::backend
