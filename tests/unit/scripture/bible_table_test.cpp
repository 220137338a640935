// The Bible's verse table kept as a file gives the verses the Bible document gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scripture/scripture.h"
#include "scripture_support.h"

namespace quorane {
namespace {

// Binary mode keeps line ends and UTF-8 bytes as stored. A file that cannot be opened gives an
// empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

BibleText fromXml(const std::string& xml) {
    auto doc = testing::xml().parse(std::string_view(xml));
    EXPECT_TRUE(doc) << doc.error();
    return BibleText(std::move(*doc));
}

// Every verse, chapter and book, and the positions just past each end, answer alike.
void expectSameVerses(const BibleText& a, const BibleText& b) {
    // The counts must agree before the loops start, since the bounds come from `a` alone and serve
    // for both. A failed ASSERT leaves only this function; the test that called it carries on.
    ASSERT_EQ(a.bookCount(), b.bookCount());
    for (int book = 0; book <= a.bookCount() + 1; ++book) {
        ASSERT_EQ(a.chapterCount(book), b.chapterCount(book)) << book;
        for (int c = 0; c <= a.chapterCount(book) + 1; ++c) {
            ASSERT_EQ(a.verseCount(book, c), b.verseCount(book, c)) << book << " " << c;
            // With three verses v runs 0 to 4. Comparing the results whole keeps an empty verse
            // distinct from one that does not exist.
            for (int v = 0; v <= a.verseCount(book, c) + 1; ++v)
                ASSERT_EQ(a.verse(book, c, v), b.verse(book, c, v)) << book << " " << c << ":" << v;
        }
    }
}

// Markup inside verses, an empty verse and chapter, a book with no chapters, and text between elements.
const char* const kSmallBible = R"(<bible>
  <book><chapter><verse>No princípio <i>criou</i> Deus</verse><verse/><note>não</note><verse>e a terra</verse></chapter>
        <chapter/><chapter><verse>Ó <![CDATA[<Senhor>]]> &amp; Rei</verse></chapter></book>
  <book/>
  <book><chapter><verse>Jesus chorou.</verse></chapter></book>
</bible>)";

TEST(BibleTable, GivesTheVersesOfTheDocument) {
    std::vector<std::pair<std::string, std::string>> bibles = {{"small", kSmallBible}};
    const std::string builtIn = std::string(QUORANE_BUILD_RESOURCES) + "/" + scripture::kBiblePath;
    // The small Bible is compared on each run; the built-in one joins only where the build has
    // made it.
    if (std::filesystem::exists(builtIn)) bibles.emplace_back("built-in", slurp(builtIn));
    for (const auto& [name, xml] : bibles) {
        SCOPED_TRACE(name);
        const BibleText document = fromXml(xml);
        auto table = document.toTable();
        ASSERT_TRUE(table) << table.error();
        auto read = BibleText::fromTable(*table);
        ASSERT_TRUE(read) << read.error();
        expectSameVerses(document, *read);
        // Writing the table out again from what was read must give the same bytes, so nothing
        // stored is lost on the way in.
        EXPECT_EQ(read->toTable().value(), *table);
    }
}

TEST(BibleTable, ScriptureReadsTheTableWhereTheBibleIsAbsent) {
    const std::string table = fromXml(kSmallBible).toTable().value();
    testing::MemoryResources onlyTable;
    onlyTable.put(scripture::kBibleTablePath, table);
    testing::CollectingLog log;
    Scripture fromTable(onlyTable, testing::xml(), log);
    // The empty second chapter keeps its number, so this verse is in chapter 3. Its CDATA and
    // entity come back as plain characters.
    EXPECT_EQ(fromTable.findVerse(1, 3, 1), "Ó <Senhor> & Rei");
    EXPECT_EQ(fromTable.findVerse(3, 1, 1), "Jesus chorou.");
    EXPECT_TRUE(log.lines.empty());

    // A Bible the user installed replaces the built-in one: the document wins over a table beside it.
    testing::MemoryResources both;
    both.put(scripture::kBiblePath, "<bible><book><chapter><verse>outra</verse></chapter></book></bible>");
    both.put(scripture::kBibleTablePath, table);
    Scripture fromDocument(both, testing::xml(), log);
    EXPECT_EQ(fromDocument.findVerse(1, 1, 1), "outra");
    // Asked after findVerse, so that a table read only at the first lookup would be counted too.
    EXPECT_EQ(both.reads[scripture::kBibleTablePath], 0);
}

TEST(BibleTable, ABrokenTableIsRefused) {
    const std::string good = fromXml(kSmallBible).toTable().value();
    std::string disordered = good;
    // Changing one byte leaves the length right, so the size check passes and the order check has
    // to refuse it. 9 is more than the four chapters or the five verses of the small Bible.
    disordered[20 + 4] = 9;  // the second book starts past the end
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a verse table"},
        {"QVT2" + good.substr(4), "not a verse table"},
        {good.substr(0, good.size() - 1), "bytes where its counts make"},
        {good + "x", "bytes where its counts make"},
        {disordered, "out of order"},
    };
    // Each message is a fragment searched for inside the error, so the wording around it, such as
    // the byte counts, may change freely.
    for (const auto& [bytes, message] : cases) {
        auto read = BibleText::fromTable(bytes);
        ASSERT_FALSE(read) << message;
        EXPECT_NE(read.error().find(message), std::string::npos) << read.error();
    }
}

}  // namespace
}  // namespace quorane
