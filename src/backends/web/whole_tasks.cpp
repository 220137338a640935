#include "backends/web/whole_tasks.h"

#include <algorithm>
#include <vector>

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
    // Only the jobs waiting when the pump began, and whose frames before have passed: an answer that starts
    // another task leaves it for a later pump, and one that drops a task keeps it from running.
    std::vector<Id> due;
    for (Job& j : waiting_)
        if (--j.framesLeft <= 0) due.push_back(j.id);
    for (Id id : due) {
        auto it = std::find_if(waiting_.begin(), waiting_.end(), [id](const Job& j) { return j.id == id; });
        if (it == waiting_.end()) continue;
        Job j = std::move(*it);
        waiting_.erase(it);
        if (!j.progress->cancelRequested()) j.job(*j.progress);
        j.job = nullptr;
        if (j.done) j.done();
    }
}

}  // namespace quorane::backend
