// Opening the statistics on ten years of practice (about 20,000 entries in "/Historico.dat", a prayer most
// days, meditations, breathing exercises and a fast a week): the scene loaded and its first frame laid out
// and built into a paint list, as the screen opens from Home. Goal: at most 50 ms.
//   BM_OpenStats: the whole opening; BM_ReadHistory: the file read and decoded alone; BM_Summary: the
//   streaks, the calendar and the weeks made from the decoded entries.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/sim/sim_app.h"
#include "core/records/record_file.h"
#include "core/registro_historico.h"
#include "runtime/paint_list.h"
#include "runtime/player.h"
#include "stats/resumo_historico.h"

namespace {

using namespace quorane;
namespace fs = std::filesystem;

const DateTime kToday = DateTime::local(2025, 3, 10, 9, 0, 0);

Historico tenYears() {
    std::mt19937 random(7);
    Historico h;
    h.praticas.emplace();
    const DateTime first = kToday.date().addDays(-3650);
    for (int d = 0; d < 3650; ++d) {
        const DateTime day = first.addDays(d);
        if (random() % 20 == 0) continue;  // a day without practice now and then
        // Prayer morning and evening, a meditation, a few breathing exercises, a fast a week: about 5.5 a day.
        h.praticas->push_back({day.addHours(6.5), RegistroHistorico::kOracao, std::int32_t(5 + random() % 40)});
        if (random() % 10 < 8) h.praticas->push_back({day.addHours(22), RegistroHistorico::kOracao, 10});
        if (random() % 10 < 7)
            h.praticas->push_back({day.addHours(21), RegistroHistorico::kMeditacao, std::int32_t(10 + random() % 20)});
        for (int k = int(random() % 7); k > 0; --k)
            h.praticas->push_back({day.addHours(9 + 2 * k), RegistroHistorico::kRespiracao, 2});
        if (d % 7 == 3) h.praticas->push_back({day.addHours(19), RegistroHistorico::kJejum, 16 * 60});
    }
    return h;
}

struct Device {
    std::string dir;
    std::unique_ptr<backend::SimDevice> device;
    BehaviourRegistry registry;
    std::size_t entries = 0;

    Device() {
        dir = (fs::temp_directory_path() / ("quorane-bench-stats-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        registerAppBehaviours(registry);
        backend::SimOptions o;
        o.dataDir = dir;
        o.resourceDirs = backend::builtinResourceDirs();
        o.sceneDirs = {backend::scenesDir()};
        device = std::make_unique<backend::SimDevice>(o);
        device->clock.set(kToday);
        const Historico h = tenYears();
        entries = h.praticas->size();
        (void)RecordFile<Historico>(device->services()).save(h);
        (void)device->start(registry, "Home");
        device->frame(1.f / 60);
    }
    ~Device() {
        device.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_OpenStats(benchmark::State& state) {
    Device d;
    Player& player = *d.device->player();
    PaintList list;
    for (auto _ : state) {
        player.loadScene("Stats");
        d.device->frame(1.f / 60);
        buildPaintList(*player.sceneRoot(), {}, {}, list);
        benchmark::DoNotOptimize(list.commands.size());
        state.PauseTiming();
        if (player.sceneName() != "Stats" || !player.findElement("Dias") ||
            player.findElement("Dias")->childCount() != std::size_t(ResumoHistorico::kDias))
            state.SkipWithError("the statistics did not open with their calendar");
        player.loadScene("Home");
        d.device->frame(1.f / 60);
        state.ResumeTiming();
    }
    state.counters["entries"] = double(d.entries);
}
BENCHMARK(BM_OpenStats)->Unit(benchmark::kMillisecond);

void BM_ReadHistory(benchmark::State& state) {
    Device d;
    for (auto _ : state) benchmark::DoNotOptimize(RecordFile<Historico>(d.device->services()).load());
}
BENCHMARK(BM_ReadHistory)->Unit(benchmark::kMillisecond);

void BM_Summary(benchmark::State& state) {
    const Historico h = tenYears();
    for (auto _ : state) benchmark::DoNotOptimize(ResumoHistorico(*h.praticas, kToday.date()).melhorSequencia());
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
