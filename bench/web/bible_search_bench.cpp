// The Bible search as the page runs it: the same index and queries as bench_bible_search, compiled to
// WebAssembly by the web toolchain and run by node (bench/web_search_bench.sh). Reads the prepared verse
// table (the page's own Bible) and prints, for making the index and for each query (the ranked verses and
// the first 200 with their texts and marked words), the mean time of a run.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "scripture/bible_search.h"
#include "scripture/scripture.h"

namespace {

template <typename F>
double meanMs(F&& f, double seconds = 1.0) {
    using Clock = std::chrono::steady_clock;
    int runs = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        f();
        ++runs;
        now = Clock::now();
    } while (std::chrono::duration<double>(now - start).count() < seconds);
    return std::chrono::duration<double, std::milli>(now - start).count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bible_search_bench VERSE-TABLE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto bible = quorane::BibleText::fromTable(bytes);
    if (!bible) {
        std::fprintf(stderr, "%s: %s\n", argv[1], bible.error().c_str());
        return 1;
    }
    std::size_t verses = 0;
    std::printf("%-34s %10s %8s\n", "", "mean ms", "found");
    std::printf("%-34s %10.2f %8s\n", "index", meanMs([&] {
        auto built = quorane::BibleSearch::build(*bible);
        verses = built ? built->verseCount() : 0;
    }, 3.0), "");
    auto search = quorane::BibleSearch::build(*bible);
    if (!search) return 1;
    const char* const queries[] = {"Gethsemaní", "amor", "JEHOVA", "de", "Dios es amor",
                                   "\"de tal manera amó Dios\"", "\"y dijo\" de la"};
    for (const char* q : queries) {
        std::size_t found = 0;
        const double ms = meanMs([&] {
            const auto hits = search->find(q);
            found = hits.size();
            for (std::size_t i = 0; i < hits.size() && i < 200; ++i) search->match(hits, i);
        });
        std::printf("%-34s %10.3f %8zu\n", q, ms, found);
    }
    std::printf("(%zu verses, %zu words, %zu distinct)\n", verses, search->wordsIndexed(), search->distinctWords());
    return 0;
}
