/*
 * Runs jobs on worker threads and gives their answers back on the thread that calls pump(). A job
 * moves from waiting_ to running_ to answers_, each move made under the one mutex, so drop() and
 * idle() find it in one of the three until its answer is taken. Jobs and answers themselves run
 * with the mutex free, and so may call back into the pool.
 */
#include "backends/common/pool_tasks.h"

#include <algorithm>

namespace quorane::backend {

// At least one worker, or the jobs would wait for ever and the destructor could not run them.
PoolTasks::PoolTasks(int workers, Start start) : workerCount_(std::max(1, workers)) {
    if (start == Start::Now) release();
}

void PoolTasks::release() {
    if (!workers_.empty()) return;
    for (int i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { work(); });
}

PoolTasks::~PoolTasks() {
    // A held pool may have no threads yet; without them the join below would return with jobs
    // unrun.
    release();  // jobs still waiting run before the pool goes
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobs_.notify_all();
    for (auto& t : workers_) t.join();
}

platform::Tasks::Id PoolTasks::start(std::shared_ptr<platform::TaskProgress> progress,
                                     std::function<void(platform::TaskProgress&)> job, std::function<void()> done) {
    // work() dereferences the progress of each job, so a missing one is made here.
    if (!progress) progress = std::make_shared<platform::TaskProgress>();
    Id id;
    {
        std::lock_guard lock(mutex_);
        id = ++next_;
        waiting_.push_back({id, std::move(progress), std::move(job), std::move(done)});
    }
    jobs_.notify_one();
    return id;
}

void PoolTasks::drop(Id id) {
    // Both locals are declared before the lock and so are destroyed after it is released: a
    // destructor of something captured may then call the pool without a deadlock.
    std::function<void()> released;  // what the answer held goes outside the lock
    Job notBegun;
    std::lock_guard lock(mutex_);
    auto w = std::find_if(waiting_.begin(), waiting_.end(), [id](const Job& j) { return j.id == id; });
    if (w != waiting_.end()) {
        notBegun = std::move(*w);
        waiting_.erase(w);
        return;
    }
    auto r = std::find_if(running_.begin(), running_.end(), [id](const auto& j) { return j.first == id; });
    if (r != running_.end()) {
        r->second->requestCancel();
        // The worker finds the id here when the job returns and discards the answer, even if the
        // job took no notice of the request to stop.
        dropped_.insert(id);
        return;
    }
    auto a = std::find_if(answers_.begin(), answers_.end(), [id](const Answer& x) { return x.id == id; });
    if (a != answers_.end()) {
        released = std::move(a->done);
        answers_.erase(a);
    }
}

bool PoolTasks::idle() const {
    std::lock_guard lock(mutex_);
    return waiting_.empty() && running_.empty() && answers_.empty();
}

void PoolTasks::pump() {
    // One answer at a time: an answer may drop a task whose answer is also ready.
    for (;;) {
        std::function<void()> done;
        {
            std::lock_guard lock(mutex_);
            if (answers_.empty()) return;
            // The answer is taken out under the lock but called after it. Answers arriving
            // meanwhile are handed over in this same call.
            done = std::move(answers_.front().done);
            answers_.pop_front();
        }
        if (done) done();
    }
}

void PoolTasks::dropAll() {
    std::deque<Job> notBegun;
    std::deque<Answer> unwanted;
    std::lock_guard lock(mutex_);
    notBegun.swap(waiting_);
    unwanted.swap(answers_);
    for (auto& [id, progress] : running_) {
        progress->requestCancel();
        dropped_.insert(id);
    }
}

void PoolTasks::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            jobs_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            // Stopping alone does not end a worker: the queue is emptied first.
            if (waiting_.empty()) return;  // stopping, and nothing left to do
            job = std::move(waiting_.front());
            waiting_.pop_front();
            running_.emplace_back(job.id, job.progress);
        }
        if (job.job) job.job(*job.progress);
        job.job = nullptr;  // what the job held goes here, on the worker
        std::function<void()> unwanted;
        bool answered = false;
        {
            std::lock_guard lock(mutex_);
            // The entry is sure to be found, since only the worker that added it takes it out.
            running_.erase(
                std::find_if(running_.begin(), running_.end(), [&](const auto& j) { return j.first == job.id; }));
            if (dropped_.erase(job.id) || stopping_) {
                // The unwanted answer is destroyed at the end of this round, outside the lock.
                unwanted = std::move(job.done);
            } else {
                answers_.push_back({job.id, std::move(job.done)});
                answered = true;
            }
        }
        if (answered) wake();
    }
}

}  // namespace quorane::backend
