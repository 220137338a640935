// Searching the whole built-in Bible: making its index once, and a search as the search screen runs it (the
// ranked verses, and the first 200 with their texts and marked words), for queries from the rarest to the
// most common words of the Bible.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/common/file_resources.h"
#include "backends/common/paths.h"
#include "backends/common/pugi_xml.h"
#include "platform/log.h"
#include "scripture/bible_search.h"
#include "scripture/scripture.h"

namespace {

class NullLog final : public quorane::platform::Log {
public:
    void line(const std::string&) override {}
};

struct Loaded {
    quorane::backend::FileResources resources{quorane::backend::builtinResourceDirs()};
    quorane::backend::PugiXml xml;
    NullLog log;
    quorane::Scripture scripture{resources, xml, log};
    std::unique_ptr<quorane::BibleSearch> search;
};

Loaded& loaded() {
    static Loaded l;
    if (!l.search && l.scripture.bible()) {
        if (auto built = quorane::BibleSearch::build(*l.scripture.bible()))
            l.search = std::make_unique<quorane::BibleSearch>(std::move(*built));
    }
    return l;
}

void BM_BibleSearchIndex(benchmark::State& state) {
    const quorane::BibleText* bible = loaded().scripture.bible();
    if (!bible) {
        state.SkipWithError("no built-in Bible: build the quorane_bible target");
        return;
    }
    for (auto _ : state) {
        auto built = quorane::BibleSearch::build(*bible);
        benchmark::DoNotOptimize(built);
    }
    if (const auto* search = loaded().search.get()) {
        state.counters["verses"] = double(search->verseCount());
        state.counters["words"] = double(search->wordsIndexed());
        state.counters["distinct"] = double(search->distinctWords());
        state.counters["MB"] = double(search->memoryBytes()) / 1e6;
    }
}
BENCHMARK(BM_BibleSearchIndex)->Unit(benchmark::kMillisecond);

const char* const kQueries[] = {
    "Gethsemaní",                        // one rare word
    "amor",                              // one word
    "JEHOVA",                            // a word of a verse in five, typed without its accent
    "de",                                // the most common word: a verse in two
    "Dios es amor",                      // several words anywhere
    "\"de tal manera amó Dios\"",        // a phrase
    "\"y dijo\" de la",                  // a phrase of common words with two more
};

void BM_BibleSearch(benchmark::State& state) {
    const auto* search = loaded().search.get();
    if (!search) {
        state.SkipWithError("no built-in Bible: build the quorane_bible target");
        return;
    }
    const char* query = kQueries[state.range(0)];
    state.SetLabel(query);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto hits = search->find(query);
        found = hits.size();
        for (std::size_t i = 0; i < hits.size() && i < 200; ++i) benchmark::DoNotOptimize(search->match(hits, i));
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_BibleSearch)->DenseRange(0, std::size(kQueries) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
