// Importing a large device sound: the copy runs as a task on the desktop's worker pool, so the frame loop only
// pumps the tasks and reads the progress. Reports the copy's speed and the longest time one such look took on
// the frame thread (what a frame pays), next to the time a read-all-then-write-all copy holds the frame
// thread for the same file.
// Size: QUORANE_BENCH_IMPORT_MB (default 512).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "backends/common/file_copier.h"
#include "backends/common/pool_tasks.h"
#include "backends/common/posix_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Source {
    fs::path dir = fs::temp_directory_path() / "quorane-bench-import";
    std::size_t bytes = 0;
    Source() {
        const char* mb = std::getenv("QUORANE_BENCH_IMPORT_MB");
        bytes = std::size_t(mb ? std::atol(mb) : 512) << 20;
        fs::create_directories(dir / "Sons" / "Explorer");
        std::ofstream out(dir / "picked.mp3", std::ios::binary);
        std::vector<char> chunk(1 << 20);
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 2654435761u >> 24);
        for (std::size_t done = 0; done < bytes; done += chunk.size())
            out.write(chunk.data(), std::streamsize(chunk.size()));
    }
    ~Source() { fs::remove_all(dir); }
};

Source& source() {
    static Source s;
    return s;
}

void BM_ImportOffTheFrameLoop(benchmark::State& state) {
    Source& src = source();
    quorane::backend::PosixFileCopier copier;
    quorane::backend::PoolTasks tasks(3);
    double longestPoll = 0;
    for (auto _ : state) {
        quorane::platform::Task<std::uint64_t> copy;
        copy.start(tasks, [&](quorane::platform::TaskProgress& progress) {
            return copier.copy((src.dir / "picked.mp3").string(), (src.dir / "Sons/Explorer/picked.mp3").string(),
                               progress);
        });
        for (;;) {
            const auto t0 = Clock::now();
            tasks.pump();
            const bool done = copy.done();
            benchmark::DoNotOptimize(copy.progress());
            longestPoll = std::max(longestPoll, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            if (done) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // one frame at 60 fps
        }
        if (auto copied = copy.take(); !copied) state.SkipWithError(copied.error().c_str());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * src.bytes));
    state.counters["longest_poll_us"] = longestPoll;
}
BENCHMARK(BM_ImportOffTheFrameLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The whole file read into memory and written back, as one step of the frame loop.
void BM_ImportAsOneFrameStep(benchmark::State& state) {
    Source& src = source();
    quorane::backend::PosixFiles files(src.dir.string());
    for (auto _ : state) {
        auto bytes = files.readAll((src.dir / "picked.mp3").string());
        if (!bytes)
            state.SkipWithError(bytes.error().c_str());
        else if (!files.writeAll((src.dir / "Sons/Explorer/picked.mp3").string(), *bytes))
            state.SkipWithError("write");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * src.bytes));
}
BENCHMARK(BM_ImportAsOneFrameStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
