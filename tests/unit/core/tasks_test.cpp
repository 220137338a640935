// The task service: answers come back on the frame thread, in the pump; progress and a stop travel between
// the job and the frame; a failed job reports its error; a dropped task never answers. The desktop's pool
// and the simulated device's slices keep the same contract, and the slices repeat exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_script.h"
#include "backends/common/pool_tasks.h"
#include "backends/common/slice_tasks.h"

namespace quorane {
namespace {

using backend::FrameTasks;
using platform::Task;
using platform::TaskProgress;

struct Backend {
    const char* name;
    std::function<std::unique_ptr<FrameTasks>()> make;
};

const std::vector<Backend> kBackends = {
    {"pool", [] { return std::make_unique<backend::PoolTasks>(2); }},
    {"slices", [] { return std::make_unique<backend::SliceTasks>(); }},
};

// Pumps until `done`, at most ten seconds (a pool's workers run on their own time).
bool pumpUntil(FrameTasks& tasks, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        tasks.pump();
        std::this_thread::yield();
    }
    return true;
}

TEST(Tasks, TheAnswerComesOnTheFrameThreadInThePump) {
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.name);
        auto tasks = b.make();
        const auto frameThread = std::this_thread::get_id();
        std::thread::id answeredOn;
        std::optional<Result<int>> answer;
        Task<int> task;
        task.start(
            *tasks, [](TaskProgress&) -> Result<int> { return 42; },
            [&](Result<int> r) {
                answeredOn = std::this_thread::get_id();
                answer = std::move(r);
            });
        // Not inside start(): only a pump hands answers back.
        EXPECT_FALSE(answer);
        EXPECT_FALSE(tasks->idle());
        ASSERT_TRUE(pumpUntil(*tasks, [&] { return answer.has_value(); }));
        EXPECT_EQ(answeredOn, frameThread);
        ASSERT_TRUE(*answer);
        EXPECT_EQ(**answer, 42);
        EXPECT_TRUE(tasks->idle());
    }
}

// A window that sleeps while nothing moves is woken as soon as an answer waits, before any pump; a dropped
// task's end wakes nobody.
TEST(Tasks, AQueuedAnswerWakesTheSleeperAtOnce) {
    backend::PoolTasks tasks(2);
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    tasks.setWake([&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    });
    bool answered = false;
    tasks.run([] {}, [&] { answered = true; });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes == 1; }));
    }
    EXPECT_FALSE(answered);
    tasks.pump();
    EXPECT_TRUE(answered);

    std::atomic<bool> begun{false};
    const auto dropped = tasks.start(
        std::make_shared<TaskProgress>(),
        [&](TaskProgress& progress) {
            begun = true;
            while (!progress.cancelled()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        },
        [] {});
    ASSERT_TRUE(pumpUntil(tasks, [&] { return begun.load(); }));
    tasks.drop(dropped);
    ASSERT_TRUE(pumpUntil(tasks, [&] { return tasks.idle(); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(wakes, 1);
}

TEST(Tasks, TheFrameSeesProgressAndTheJobSeesTheStop) {
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.name);
        auto tasks = b.make();
        Task<int> task;
        task.start(*tasks, [](TaskProgress& progress) -> Result<int> {
            for (int step = 1;; ++step) {
                progress.report(step < 100 ? step / 100.0 : 0.99);
                progress.setStatus("passo " + std::to_string(step));
                if (progress.cancelled()) return Error{"cancelled"};
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        // The job reports its share before its status: a pump between the two sees only the share.
        ASSERT_TRUE(pumpUntil(*tasks, [&] { return task.progress() > 0 && !task.status().empty(); }));
        EXPECT_TRUE(task.running());
        EXPECT_EQ(task.status().rfind("passo ", 0), 0u);
        task.cancel();
        ASSERT_TRUE(pumpUntil(*tasks, [&] { return task.done(); }));
        const Result<int> r = task.take();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "cancelled");
    }
}

TEST(Tasks, AFailedJobReportsItsError) {
    struct Case {
        const char* name;
        std::function<Result<int>(TaskProgress&)> job;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"an error", [](TaskProgress&) -> Result<int> { return Error{"no space left on the disk"}; },
         "no space left on the disk"},
        {"an exception", [](TaskProgress&) -> Result<int> { throw std::runtime_error("the archive is cut short"); },
         "the archive is cut short"},
    };
    for (const Backend& b : kBackends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.name);
            auto tasks = b.make();
            Task<int> task;
            task.start(*tasks, c.job);
            ASSERT_TRUE(pumpUntil(*tasks, [&] { return task.done(); }));
            const Result<int> r = task.take();
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(Tasks, ADroppedTaskNeverAnswersAndOneNotBegunNeverRuns) {
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.name);
        auto tasks = b.make();
        std::atomic<bool> firstBegun{false}, secondRan{false};
        bool answered = false;
        // The first job holds its worker (or its slices) until it is asked to stop.
        const auto first = tasks->start(
            std::make_shared<TaskProgress>(),
            [&](TaskProgress& progress) {
                firstBegun = true;
                while (!progress.cancelled()) std::this_thread::sleep_for(std::chrono::microseconds(100));
            },
            [&] { answered = true; });
        ASSERT_TRUE(pumpUntil(*tasks, [&] { return firstBegun.load(); }));
        // With the pool's two workers busy, the third job waits; the slices begin a job only in a pump.
        auto busy = std::make_shared<TaskProgress>();
        tasks->start(busy,
                     [](TaskProgress& progress) {
                         while (!progress.cancelled()) std::this_thread::sleep_for(std::chrono::microseconds(100));
                     },
                     {});
        tasks->pump();
        const auto second = tasks->run([&] { secondRan = true; }, [&] { answered = true; });
        tasks->drop(second);
        tasks->drop(first);
        busy->requestCancel();
        ASSERT_TRUE(pumpUntil(*tasks, [&] { return tasks->idle(); }));
        EXPECT_FALSE(answered);
        EXPECT_FALSE(secondRan);
    }
}

TEST(Tasks, TheSlicesFollowTheLooksAndRepeatExactly) {
    // Two jobs, the first looking twice, the second never: each pump gives every job one slice, up to its
    // next look; the second's answer comes in the first pump, the first's in the third.
    auto run = [] {
        backend::SliceTasks tasks;
        std::vector<std::string> events;
        tasks.start(
            std::make_shared<TaskProgress>(),
            [&](TaskProgress& progress) {
                events.push_back("a1");
                progress.cancelled();
                events.push_back("a2");
                progress.cancelled();
                events.push_back("a3");
            },
            [&] { events.push_back("a answers"); });
        tasks.run([&] { events.push_back("b"); }, [&] { events.push_back("b answers"); });
        for (int pump = 1; !tasks.idle(); ++pump) {
            events.push_back("pump " + std::to_string(pump));
            tasks.pump();
        }
        return events;
    };
    const std::vector<std::string> expected = {"pump 1", "a1",     "b",  "b answers", "pump 2",
                                               "a2",     "pump 3", "a3", "a answers"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(run(), expected);
}

// On the simulated device an import runs in step with the frames: the panel shows for exactly one frame
// whatever the machine's speed, and the answer reaches the screen at the next.
TEST(Tasks, AnImportOnTheSimulatedDeviceTakesTheSameFramesEveryTime) {
    for (int i = 0; i < 2; ++i) {
        testing::DataFolder data;
        const auto run = testing::runApp(R"(start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
pick )" QUORANE_SHARED R"(/bibles/por-almeida-1819.zefania.xml
tap btnArquivo
expect anim painelProgresso /bools/Open true
frames 1
expect anim painelProgresso /bools/Open false
expect get ToastTitle /text "Bíblia instalada"
)",
                                         data.path());
        EXPECT_EQ(run.status, 0) << run.last();
    }
}

}  // namespace
}  // namespace quorane
