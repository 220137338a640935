// The shipped scripture content: the book list, the 367 daily references and pieces of advice, the
// reading plan and the prayer purposes, checked against the built-in Bible and, when it is at hand, the
// Almeida 1819 converted with the importer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "backends/common/file_resources.h"
#include "scripture/bible_import.h"
#include "scripture/scripture.h"
#include "scripture_support.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;
using testing::CollectingLog;

// The Bible the tests read is looked for under kBuilt, and the five content lists under kSource.
// Tests that need both give FileResources the two folders.
const std::string kBuilt = QUORANE_BUILD_RESOURCES;
const std::string kSource = QUORANE_SOURCE_RESOURCES;
const std::string kAlmeida = std::string(QUORANE_SHARED) + "/bibles/por-almeida-1819.zefania.xml";

// Adds the path of each absent list to `missing`, joined by commas, for the skip message. The
// result is whether `missing` is empty, so callers must pass in an empty string: leftover text
// would read as absent content.
bool haveContent(std::string& missing) {
    for (const char* path : {scripture::kBooksPath, scripture::kReferencesPath, scripture::kAdvicePath,
                             scripture::kReadingPlanPath, scripture::kPurposesPath})
        if (!fs::exists(kSource + "/" + path)) missing += std::string(missing.empty() ? "" : ", ") + path;
    return missing.empty();
}

// A file that cannot be opened gives an empty string, so the callers check that it exists first.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every daily reference (entries 0 to 366) and every reading passage resolves to verses with text.
void expectContentResolves(Scripture& scripture, CollectingLog& log, const std::string& bibleName) {
    SCOPED_TRACE(bibleName);
    for (int day = 0; day <= 366; ++day) {
        const VerseOfTheDay v = scripture.verseOfTheDay(day);
        // Books count from 1, so a Livro of 0 or less names no book. ASSERT stops here because the
        // lookup below would have no place to look in.
        ASSERT_GT(v.Livro, 0) << "day " << day << ": " << v.VersiculoDia;
        const auto text = scripture.findVerse(v.Livro, v.Capitulo, v.Verse);
        EXPECT_TRUE(text && !text->empty()) << "day " << day << ": " << v.VersiculoDia;
    }
    for (const Passage& p : scripture.readingPlan()) {
        const int book = scripture.bookNumber(p.book);
        // The plan holds its numbers as text. Each parse may fail, so all three are checked before
        // any is dereferenced.
        const auto chapter = parseDecimal(p.chapter), first = parseDecimal(p.first), last = parseDecimal(p.last);
        ASSERT_TRUE(book > 0 && chapter && first && last) << p.reference();
        // Both ends are included: a passage from 1 to 6 makes six lookups, and one with equal ends
        // makes one. A reversed range would make none and pass unnoticed, which is why
        // ListsAreCompleteAndDistinct checks the order of the ends.
        for (int verse = *first; verse <= *last; ++verse) {
            const auto text = scripture.findVerse(book, *chapter, verse);
            EXPECT_TRUE(text && !text->empty()) << p.reference() << " verse " << verse;
        }
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty log.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(Content, ListsAreCompleteAndDistinct) {
    std::string missing;
    if (!haveContent(missing)) GTEST_SKIP() << "content not written yet: " << missing;
    backend::FileResources resources({kBuilt, kSource});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);

    const auto& books = scripture.books();
    // The size has to hold before the entries are indexed. The list counts from 0, so books[18] is
    // book 19.
    ASSERT_EQ(books.size(), 66u);
    EXPECT_EQ(books.front(), "Gênesis");
    EXPECT_EQ(books[18], "Salmos");
    EXPECT_EQ(books.back(), "Apocalipse");
    EXPECT_EQ(std::set<std::string>(books.begin(), books.end()).size(), 66u);

    std::vector<std::string> refs, advice;
    // Starting at entry 0 keeps the index in refs and advice equal to the day, which the messages
    // further down rely on.
    for (int day = 0; day <= 366; ++day) {
        refs.push_back(scripture.verseOfTheDay(day).VersiculoDia);
        advice.push_back(scripture.dailyAdvice(day));
        EXPECT_FALSE(advice.back().empty()) << "advice " << day;
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();  // 367 entries of each
    // No verse and no piece of advice repeats over the days shown (entry 0 is never shown).
    std::set<std::string> verses, texts;
    for (int day = 1; day <= 366; ++day) {
        const auto v = scripture.verseOfTheDay(day);
        // The key is the resolved place, such as 43:3:16, not the written reference, so two
        // spellings of the same verse count as a repeat.
        const std::string key = std::to_string(v.Livro) + ":" + std::to_string(v.Capitulo) + ":" + std::to_string(v.Verse);
        EXPECT_TRUE(verses.insert(key).second) << "repeated verse on day " << day << ": " << refs[day];
        EXPECT_TRUE(texts.insert(advice[day]).second) << "repeated advice on day " << day << ": " << advice[day];
    }

    const auto& plan = scripture.readingPlan();
    EXPECT_GE(plan.size(), 365u);
    std::set<std::string> passages;
    for (const Passage& p : plan) {
        EXPECT_FALSE(p.title.empty()) << p.reference();
        const auto first = parseDecimal(p.first), last = parseDecimal(p.last);
        EXPECT_TRUE(first && last && *first <= *last) << p.reference();
        // Only identical references count as repeats; passages that merely overlap, such as verses
        // 1 to 6 and 4 to 9 of a chapter, both pass.
        EXPECT_TRUE(passages.insert(p.reference()).second) << "repeated passage " << p.reference();
    }

    const auto& purposes = scripture.prayerPurposes();
    EXPECT_GE(purposes.size(), 48u);
    EXPECT_EQ(std::set<std::string>(purposes.begin(), purposes.end()).size(), purposes.size()) << "repeated purpose";
    for (const auto& p : purposes) EXPECT_FALSE(p.empty());
}

TEST(Content, ResolvesInTheBuiltInBible) {
    std::string missing;
    if (!haveContent(missing)) GTEST_SKIP() << "content not written yet: " << missing;
    // Absent lists skip the test, but an absent Bible fails it, since the build is expected to
    // make one.
    ASSERT_TRUE(fs::exists(kBuilt + "/" + scripture::kBiblePath)) << "the build made no text/bible.xml";
    backend::FileResources resources({kBuilt, kSource});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    expectContentResolves(scripture, log, "built-in Bible");
}

TEST(Content, ResolvesInTheAlmeida) {
    if (!fs::exists(kAlmeida)) GTEST_SKIP() << kAlmeida << " is not here";
    std::string missing;
    if (!haveContent(missing)) GTEST_SKIP() << "content not written yet: " << missing;
    auto almeida = bible::read(testing::xml(), slurp(kAlmeida));
    ASSERT_TRUE(almeida) << almeida.error();
    auto summary = bible::check(*almeida);
    ASSERT_TRUE(summary) << summary.error();
    // The exact count shows that the importer neither dropped nor split a verse of this file.
    EXPECT_EQ(summary->verses, 31102);

    backend::FileResources files({kBuilt, kSource});
    // The Almeida goes in memory over the files under the Bible's own path, while the lists still
    // come from the folders. `files` is passed by pointer and so is declared first, to outlive
    // `resources`.
    testing::MemoryResources resources(&files);
    resources.put(scripture::kBiblePath, bible::toResourceXml(*almeida));
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    expectContentResolves(scripture, log, "Almeida 1819");
}

TEST(Content, BuiltInBibleIsWholeAndIndexedLikeTheQuery) {
    const std::string path = kBuilt + "/" + scripture::kBiblePath;
    ASSERT_TRUE(fs::exists(path)) << "the build made no text/bible.xml";
    const std::string xml = slurp(path);
    auto imported = bible::read(testing::xml(), xml);
    ASSERT_TRUE(imported) << imported.error();
    auto summary = bible::check(*imported);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_GT(summary->verses, 31000);

    // The text is parsed twice because BibleText takes over the document it is given. The second
    // tree stays free to answer the XPath queries, a separate route to the same verses.
    auto forIndex = testing::xml().parse(std::string_view(xml));
    auto forQuery = testing::xml().parse(std::string_view(xml));
    ASSERT_TRUE(forIndex && forQuery);
    const BibleText bible(std::move(*forIndex));
    ASSERT_EQ(bible.bookCount(), 66);
    // A sample of positions, and the last verse of every book plus the position after it.
    std::mt19937 random(7);
    std::vector<std::array<int, 3>> probes;
    for (int i = 0; i < 200; ++i) {
        const int b = 1 + static_cast<int>(random() % 66);
        // The remainder plus 1 gives 1 to the chapter count. This needs at least one chapter in
        // each book, as a count of 0 would divide by zero.
        const int c = 1 + static_cast<int>(random() % static_cast<unsigned>(bible.chapterCount(b)));
        // The extra 1 in the divisor lets the verse fall one past the end: with 31 verses it runs
        // from 1 to 32. It also keeps the divisor above zero for an empty chapter.
        probes.push_back({b, c, 1 + static_cast<int>(random() % static_cast<unsigned>(bible.verseCount(b, c) + 1))});
    }
    for (int b = 1; b <= 66; ++b) {
        const int c = bible.chapterCount(b);
        probes.push_back({b, c, bible.verseCount(b, c)});
        probes.push_back({b, c, bible.verseCount(b, c) + 1});
        // A chapter past the last one must have no verse either.
        probes.push_back({b, c + 1, 1});
    }
    for (const auto& [b, c, v] : probes) {
        // XPath positions count from 1, as BibleText does, so the numbers go in unchanged: 43, 3,
        // 16 asks for book[43]/chapter[3]/verse[16].
        auto nodes = forQuery->select("//bible/book[" + std::to_string(b) + "]/chapter[" + std::to_string(c) +
                                      "]/verse[" + std::to_string(v) + "]");
        ASSERT_TRUE(nodes);
        // No matching node becomes an empty optional, not an empty string, so a position past the
        // end has to be reported as absent. An existing verse without text would still give a
        // string.
        const auto expected =
            nodes->empty() ? std::optional<std::string>() : std::optional<std::string>(nodes->front().innerText());
        EXPECT_EQ(bible.verse(b, c, v), expected) << b << " " << c << " " << v;
    }
}

}  // namespace
}  // namespace quorane
