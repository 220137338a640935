// Putting a restored backup's settings into the settings file: the store replaced in one step (one write
// of the file) against the store emptied and each key set (one write of the whole file per key), for a
// backup of N keys. Seconds per restore.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/common/file_settings.h"
#include "backends/common/posix_files.h"

namespace {

namespace fs = std::filesystem;

struct QuietLog final : quorane::platform::Log {
    void line(const std::string&) override {}
};

std::vector<quorane::platform::Settings::Entry> keys(int n) {
    std::vector<quorane::platform::Settings::Entry> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"nome[" + std::to_string(i) + "]", quorane::platform::SettingType::String, 0, 0,
                       "Uma nota antiga de número " + std::to_string(i)});
    return out;
}

void apply(benchmark::State& state, bool oneStep) {
    const fs::path dir = fs::temp_directory_path() / ("quorane-bench-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    quorane::backend::PosixFiles files(dir.string());
    QuietLog log;
    const auto entries = keys(int(state.range(0)));
    for (auto _ : state) {
        quorane::backend::FileSettings store(files, log, (dir / "settings.json").string());
        if (oneStep) {
            store.replaceAll(entries);
        } else {
            store.deleteAll();
            for (const auto& e : entries) store.setString(e.key, e.s);
        }
    }
    fs::remove_all(dir);
}

void ReplaceAll(benchmark::State& state) { apply(state, true); }
void KeyByKey(benchmark::State& state) { apply(state, false); }

}  // namespace

BENCHMARK(ReplaceAll)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KeyByKey)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
