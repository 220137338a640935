// What the prepared assets save at start: the Bible read from its verse table instead of parsed and indexed
// from the document, and the scenes read from the bundle instead of parsed from their files. The texts lie
// in memory (the scene files read from disk, as the desktop reads them).
#include <benchmark/benchmark.h>

#include <fstream>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/common/pugi_xml.h"
#include "runtime/prepared_scenes.h"
#include "runtime/scene_files.h"
#include "runtime/scene_loader.h"
#include "scripture/scripture.h"

namespace {

const quorane::backend::PugiXml kXml;

std::string builtInBible() {
    for (const std::string& dir : quorane::backend::builtinResourceDirs()) {
        std::ifstream in(dir + "/" + quorane::scripture::kBiblePath, std::ios::binary);
        if (in) return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return {};
}

void BM_BibleFromDocument(benchmark::State& state) {
    const std::string xml = builtInBible();
    if (xml.empty()) return state.SkipWithError("no built-in Bible: build the quorane_bible target");
    for (auto _ : state) {
        auto doc = kXml.parse(std::string_view(xml));
        quorane::BibleText bible(std::move(*doc));
        benchmark::DoNotOptimize(bible.bookCount());
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_BibleFromDocument)->Unit(benchmark::kMillisecond);

void BM_BibleFromTable(benchmark::State& state) {
    const std::string xml = builtInBible();
    if (xml.empty()) return state.SkipWithError("no built-in Bible: build the quorane_bible target");
    const std::string table = quorane::BibleText(std::move(*kXml.parse(std::string_view(xml)))).toTable().value();
    for (auto _ : state) {
        auto bible = quorane::BibleText::fromTable(table);
        benchmark::DoNotOptimize(bible->bookCount());
    }
    state.counters["bytes"] = static_cast<double>(table.size());
}
BENCHMARK(BM_BibleFromTable)->Unit(benchmark::kMillisecond);

// Every scene built once, its documents read first.
void buildAll(quorane::SceneLibrary& library, const quorane::BehaviourRegistry& registry) {
    for (const std::string& name : library.names()) benchmark::DoNotOptimize(library.instantiate(name, registry, nullptr));
}

void BM_ScenesFromFiles(benchmark::State& state) {
    quorane::BehaviourRegistry registry;
    quorane::registerAppBehaviours(registry);
    for (auto _ : state) {
        quorane::SceneLibrary library({quorane::backend::scenesDir()});
        buildAll(library, registry);
    }
}
BENCHMARK(BM_ScenesFromFiles)->Unit(benchmark::kMillisecond);

void BM_ScenesFromBundle(benchmark::State& state) {
    quorane::BehaviourRegistry registry;
    quorane::registerAppBehaviours(registry);
    quorane::SceneFiles files({quorane::backend::scenesDir()});
    const std::string bundle = quorane::PreparedScenes::prepare(files)->dump();
    for (auto _ : state) {
        quorane::SceneLibrary library(std::make_unique<quorane::PreparedScenes>(*quorane::PreparedScenes::parse(bundle)));
        buildAll(library, registry);
    }
    state.counters["bytes"] = static_cast<double>(bundle.size());
}
BENCHMARK(BM_ScenesFromBundle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
