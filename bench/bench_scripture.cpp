// Start-up cost of the scripture step (advice, book list and verse of the day, the whole Bible read,
// parsed and indexed) and the cost of one verse lookup afterwards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "backends/common/file_resources.h"
#include "backends/common/paths.h"
#include "backends/common/pugi_xml.h"
#include "platform/log.h"
#include "scripture/scripture.h"

namespace {

const quorane::backend::PugiXml kXml;

class NullLog final : public quorane::platform::Log {
public:
    void line(const std::string&) override {}
};

// The scripture work the data hub does at creation, with the built-in resources.
void BM_ScriptureStartup(benchmark::State& state) {
    quorane::backend::FileResources resources(quorane::backend::builtinResourceDirs());
    NullLog log;
    int day = 1;
    for (auto _ : state) {
        quorane::Scripture scripture(resources, kXml, log);
        quorane::DailyTexts texts = scripture.daily(day);
        benchmark::DoNotOptimize(texts);
        if (!scripture.bible()) state.SkipWithError("no built-in Bible: build the quorane_bible target");
        day = day % 366 + 1;
    }
}
BENCHMARK(BM_ScriptureStartup)->Unit(benchmark::kMillisecond);

// Only the Bible: read, parse and index.
void BM_BibleLoad(benchmark::State& state) {
    quorane::backend::FileResources resources(quorane::backend::builtinResourceDirs());
    NullLog log;
    for (auto _ : state) {
        quorane::Scripture scripture(resources, kXml, log);
        benchmark::DoNotOptimize(scripture.bible());
    }
}
BENCHMARK(BM_BibleLoad)->Unit(benchmark::kMillisecond);

// One verse lookup on a Bible already loaded, over positions spread through the Bible.
void BM_VerseLookup(benchmark::State& state) {
    quorane::backend::FileResources resources(quorane::backend::builtinResourceDirs());
    NullLog log;
    quorane::Scripture scripture(resources, kXml, log);
    const quorane::BibleText* bible = scripture.bible();
    if (!bible) {
        state.SkipWithError("no built-in Bible: build the quorane_bible target");
        return;
    }
    struct Ref { int b, c, v; };
    std::vector<Ref> refs;
    for (int b = 1; b <= bible->bookCount(); b += 5)
        for (int c = 1; c <= bible->chapterCount(b); c += 3) refs.push_back({b, c, (bible->verseCount(b, c) + 1) / 2});
    std::size_t i = 0;
    for (auto _ : state) {
        const Ref& r = refs[i];
        benchmark::DoNotOptimize(scripture.verse(r.b, r.c, r.v));
        if (++i == refs.size()) i = 0;
    }
}
BENCHMARK(BM_VerseLookup)->Unit(benchmark::kNanosecond);

// For comparison: the same lookup through the XPath query over the whole document.
void BM_VerseLookupByQuery(benchmark::State& state) {
    quorane::backend::FileResources resources(quorane::backend::builtinResourceDirs());
    auto text = resources.text(quorane::scripture::kBiblePath);
    if (!text) {
        state.SkipWithError("no built-in Bible: build the quorane_bible target");
        return;
    }
    auto doc = kXml.parse(std::move(*text));
    for (auto _ : state) {
        auto nodes = doc->select("//bible/book[19]/chapter[23]/verse[1]");
        benchmark::DoNotOptimize(nodes->front().innerText());
    }
}
BENCHMARK(BM_VerseLookupByQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
