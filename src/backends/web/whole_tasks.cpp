#include "backends/web/whole_tasks.h"

#include <algorithm>

namespace quorane::backend {

platform::Tasks::Id WholeTasks::start(std::shared_ptr<platform::TaskProgress> progress,
                                      std::function<void(platform::TaskProgress&)> job, std::function<void()> done) {
    const Id id = next_++;
    waiting_.push_back({id, std::move(progress), std::move(job), std::move(done)});
    return id;
}

void WholeTasks::drop(Id id) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [id](const Job& j) { return j.id == id; });
    if (it != waiting_.end()) waiting_.erase(it);
}

void WholeTasks::pump() {
    // Only the jobs waiting when the pump began: an answer that starts another task leaves it for the next.
    std::size_t count = waiting_.size();
    while (count-- > 0 && !waiting_.empty()) {
        Job j = std::move(waiting_.front());
        waiting_.pop_front();
        if (!j.progress->cancelRequested()) j.job(*j.progress);
        j.job = nullptr;
        if (j.done) j.done();
    }
}

}  // namespace quorane::backend
