// The daily texts and the lookups over small fixture resources (tests/data/scripture/basic): day 1, day 366
// of a leap year, ordinary days, a chapter written "05", a book name listed twice, and every case where a
// lookup finds nothing.
#include <gtest/gtest.h>

#include "backends/common/file_resources.h"
#include "scripture/scripture.h"
#include "scripture_support.h"

namespace quorane {
namespace {

using testing::CollectingLog;

const std::string kBasic = std::string(QUORANE_TEST_DATA) + "/scripture/basic";
const std::string kBroken = std::string(QUORANE_TEST_DATA) + "/scripture/broken";

// Builds the text a day's verse is expected to have: the verse, a blank line, then the reference
// in bold at its own size. The tests below differ only in the two parts.
std::string reference(const std::string& text, const std::string& ref) {
    return text + "\n\n<b><size=22>" + ref + "</size></b>";
}

TEST(ScriptureText, SplitKeepsEmptyParts) {
    EXPECT_EQ(splitEntry("Salmos|23|1"), (std::vector<std::string>{"Salmos", "23", "1"}));
    // Three separators give four parts, the last one empty. An empty entry likewise gives one
    // empty part and not an empty list, so the first part can be read in either case.
    EXPECT_EQ(splitEntry("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(splitEntry(""), (std::vector<std::string>{""}));
}

TEST(ScriptureText, DecimalAllowsSpaceAndLeadingZero) {
    EXPECT_EQ(parseDecimal("05"), 5);
    EXPECT_EQ(parseDecimal(" 7\t"), 7);
    // Signs, inner spaces, decimals and trailing letters are refused, and so is a number too large
    // for a 32-bit int. The result is then empty and not 0, which leaves the caller to choose what
    // a bad number means.
    for (const char* bad : {"", " ", "x", "5a", "-1", "+1", "1 2", "5.0", "99999999999"})
        EXPECT_EQ(parseDecimal(bad), std::nullopt) << bad;
}

struct DayCase {
    int idDia;
    // These are the numbers after the lookup: 0 stands for a book that is not listed, or for a
    // chapter or verse that is not a number.
    int Livro, Capitulo, Verse;
    std::string VersiculoDia;
    bool logs;  // a lookup that finds nothing leaves a log line
};

class VerseOfTheDayTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(VerseOfTheDayTest, MatchesTheReference) {
    const DayCase& c = GetParam();
    backend::FileResources resources({kBasic});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    const VerseOfTheDay v = scripture.verseOfTheDay(c.idDia);
    EXPECT_EQ(v.Livro, c.Livro);
    EXPECT_EQ(v.Capitulo, c.Capitulo);
    EXPECT_EQ(v.Verse, c.Verse);
    EXPECT_EQ(v.VersiculoDia, c.VersiculoDia);
    // The log is checked in both directions: a failed lookup must leave a line and a successful
    // one must stay silent. An unexpected line is shown with the failure.
    EXPECT_EQ(!log.lines.empty(), c.logs) << (log.lines.empty() ? "" : log.lines.front());
}

const std::string kMissing = scripture::kVerseMissing;

// The numbers are parsed for the lookup while the reference keeps the parts as written. On day 250
// the chapter part is " 5 ", so chapter 5 is looked up and "Salmos  5 :1" is shown, with the
// part's own spaces. On day 303 the chapter "x" becomes 0, which finds no verse, yet "Salmos x:1"
// is still shown. Entries count from 0, so 366 is the last valid index and 367 is already outside.
INSTANTIATE_TEST_SUITE_P(
    Days, VerseOfTheDayTest,
    ::testing::Values(
        // 1 January uses entry 1, never entry 0.
        DayCase{1, 2, 2, 1, reference("Por que se amotinam as nações?", "Salmos 2:1"), false},
        // 31 December of a leap year uses entry 366, the 367th.
        DayCase{366, 1, 1, 2, reference("E a terra era sem forma e vazia.", "Gênesis 1:2"), false},
        DayCase{100, 3, 3, 2, reference("Este foi ter com Jesus de noite.", "João 3:2"), false},
        // "05" looks up chapter 5 and is shown as written.
        DayCase{45, 5, 5, 2, reference("Pelo qual temos entrada pela fé a esta graça.", "Romanos 05:2"), false},
        DayCase{250, 2, 5, 1, reference("Dá ouvidos às minhas palavras, Senhor.", "Salmos  5 :1"), false},
        // "Salmos" is listed at positions 2 and 4: the first wins.
        DayCase{200, 2, 1, 1, reference("Bem-aventurado o homem.", "Salmos 1:1"), false},
        // Nothing found: the reference still shows, the text is the fallback.
        DayCase{300, 0, 1, 1, reference(kMissing, "Levítico 1:1"), true},
        DayCase{301, 2, 99, 1, reference(kMissing, "Salmos 99:1"), true},
        DayCase{302, 2, 1, 9, reference(kMissing, "Salmos 1:9"), true},
        DayCase{303, 2, 0, 1, reference(kMissing, "Salmos x:1"), true},
        DayCase{304, 2, 2, 0, reference(kMissing, "Salmos 2:"), true},
        DayCase{305, 0, 1, 1, reference(kMissing, " 1:1"), true},
        // Beyond the list (and before it): no reference to show at all.
        DayCase{367, 0, 0, 0, scripture::kVerseOfTheDayMissing, true},
        DayCase{-1, 0, 0, 0, scripture::kVerseOfTheDayMissing, true}));

TEST(Scripture, DailyAdviceByDayIndex) {
    backend::FileResources resources({kBasic});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    EXPECT_EQ(scripture.dailyAdvice(1), "Ore sem cessar.");  // inner text across markup
    EXPECT_EQ(scripture.dailyAdvice(366), "Último conselho do ano bissexto.");
    EXPECT_EQ(scripture.dailyAdvice(150), "Conselho 150.");
    // The silence is checked before the next call, which is meant to log.
    EXPECT_TRUE(log.lines.empty());
    // The local variable has the same name as the namespace, but a name in front of the double
    // colon is looked up only among namespaces and types, so the constant is still found.
    EXPECT_EQ(scripture.dailyAdvice(367), scripture::kAdviceMissing);
    EXPECT_TRUE(log.mentions("367"));
}

TEST(Scripture, DailyTextsTogether) {
    backend::FileResources resources({kBasic});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    const DailyTexts t = scripture.daily(1);
    EXPECT_EQ(t.bilhete, "Ore sem cessar.");
    // The repeated "Salmos" stays in the list. Dropping it would move "Romanos" from number 5 to
    // 4.
    EXPECT_EQ(t.books, (std::vector<std::string>{"Gênesis", "Salmos", "João", "Salmos", "Romanos"}));
    EXPECT_EQ(t.Livro, 2);
    EXPECT_EQ(t.Capitulo, 2);
    EXPECT_EQ(t.Verse, 1);
    EXPECT_EQ(t.VersiculoDia, reference("Por que se amotinam as nações?", "Salmos 2:1"));
}

TEST(Scripture, BookNumbersByFirstExactMatch) {
    backend::FileResources resources({kBasic});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    EXPECT_EQ(scripture.bookNumber("Gênesis"), 1);
    EXPECT_EQ(scripture.bookNumber("Salmos"), 2);
    EXPECT_EQ(scripture.bookNumber("Romanos"), 5);
    // Numbers start at 1, so 0 is free to mean "not found". Case and accents count, and the whole
    // name has to match.
    EXPECT_EQ(scripture.bookNumber("salmos"), 0);
    EXPECT_EQ(scripture.bookNumber("Genesis"), 0);
    EXPECT_EQ(scripture.bookNumber("Gênesis|Gn"), 0);
}

// The index must answer exactly what the query "//bible/book[b]/chapter[c]/verse[v]" selects, including
// where positions run out and where attributes say otherwise.
void expectIndexMatchesQuery(const std::string& xml, int books, int chapters, int verses) {
    // The text is parsed twice because the index takes over its document, while the query needs
    // one that stays intact.
    auto forIndex = testing::xml().parse(std::string_view(xml));
    auto forQuery = testing::xml().parse(std::string_view(xml));
    // A fatal check leaves only this helper, not the test that called it, and it can be used here
    // because the helper returns nothing.
    ASSERT_TRUE(forIndex && forQuery);
    const BibleText bible(std::move(*forIndex));
    // The loops start at 0, a position XPath never matches, and callers pass limits meant to run
    // past the last element, so misses are compared as well as hits. With limits 6, 6 and 3 that
    // makes 7 × 7 × 4 = 196 lookups.
    for (int b = 0; b <= books; ++b)
        for (int c = 0; c <= chapters; ++c)
            for (int v = 0; v <= verses; ++v) {
                // A position in the query counts only siblings of the same name, so a note before
                // a chapter does not shift the chapter's number.
                auto nodes = forQuery->select("//bible/book[" + std::to_string(b) + "]/chapter[" + std::to_string(c) +
                                              "]/verse[" + std::to_string(v) + "]");
                ASSERT_TRUE(nodes);
                // An empty verse and a missing one must stay apart: the first gives an empty text,
                // the second no value at all.
                const auto expected =
                    nodes->empty() ? std::optional<std::string>() : std::optional<std::string>(nodes->front().innerText());
                EXPECT_EQ(bible.verse(b, c, v), expected) << b << " " << c << " " << v;
            }
}

// In the second sample, verse 1 of book 1 reads "ab" across its markup, verse 2 is present but
// empty, and " d " keeps its spaces. In the third, book 1, chapter 1, verse 1 is "1" from the
// first bible element, while verse 2 is "3", because only the second element has one. An index
// that stopped at the first bible element would miss it.
TEST(BibleText, IndexAnswersLikeTheQuery) {
    auto text = backend::FileResources({kBasic}).text(scripture::kBiblePath);
    ASSERT_TRUE(text);
    expectIndexMatchesQuery(*text, 6, 6, 3);
    // Other elements between the positional ones, nested markup, empty verses.
    expectIndexMatchesQuery(
        "<bible><title>x</title><book><note/><chapter><verse>a<i>b</i></verse><x/><verse/><verse>c</verse>"
        "</chapter></book><book/><book><chapter/><chapter><verse> d </verse></chapter></book></bible>",
        4, 3, 4);
    // Two "bible" elements: the query's union, first result in document order.
    expectIndexMatchesQuery(
        "<r><bible><book><chapter><verse>1</verse></chapter></book></bible>"
        "<bible><book><chapter><verse>2</verse><verse>3</verse></chapter></book><book><chapter><verse>4</verse>"
        "</chapter></book></bible></r>",
        3, 2, 3);
}

// The square brackets some translations put around the words their translators added are not shown: the
// words are, from the document and from its verse table alike.
TEST(BibleText, AddedWordsShowWithoutTheirBrackets) {
    const std::string xml =
        "<bible><book><chapter><verse>O SENHOR [é] o meu pastor</verse><verse>[que eu saiba], nada</verse>"
        "</chapter></book></bible>";
    auto doc = testing::xml().parse(std::string_view(xml));
    ASSERT_TRUE(doc);
    const BibleText bible(std::move(*doc));
    EXPECT_EQ(bible.verse(1, 1, 1), "O SENHOR é o meu pastor");
    EXPECT_EQ(bible.verse(1, 1, 2), "que eu saiba, nada");
    // The table is a second way to build the same Bible, so the text is written out and read back
    // to show that the brackets do not return on that path.
    auto table = bible.toTable();
    ASSERT_TRUE(table);
    auto read = BibleText::fromTable(*table);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->verse(1, 1, 1), "O SENHOR é o meu pastor");
}

TEST(Scripture, ReadingPlanPassages) {
    backend::FileResources resources({kBasic});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    const auto& plan = scripture.readingPlan();
    // The size is a fatal check because the lines below index up to plan[4].
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0].title, "As nações");
    EXPECT_EQ(plan[0].reference(), "Salmos 2:1-2");
    // A range gives one text for each verse, both ends included.
    EXPECT_EQ(scripture.passageVerses(plan[0]),
              (std::vector<std::string>{"Por que se amotinam as nações?", "Os reis da terra se levantam."}));
    EXPECT_EQ(scripture.passageVerses(plan[1]), (std::vector<std::string>{"Este foi ter com Jesus de noite."}));
    EXPECT_TRUE(log.lines.empty());

    // Past the chapter's end: the verses that exist, then one fallback line.
    EXPECT_EQ(scripture.passageVerses(plan[2]),
              (std::vector<std::string>{"Justificados pela fé, temos paz com Deus.",
                                        "Pelo qual temos entrada pela fé a esta graça.", kMissing}));
    // Verses 3 to 9 are missing here, seven in all, yet they give a single fallback line. The log
    // names the whole passage, with the chapter as written.
    EXPECT_TRUE(log.mentions("Romanos 05:1-9"));
    // A book outside the list, and a range whose first verse is after its last.
    EXPECT_EQ(scripture.passageVerses(plan[3]), (std::vector<std::string>{kMissing}));
    // A reversed range still gives one fallback line, so a reader of the passage never gets an
    // empty list.
    EXPECT_EQ(scripture.passageVerses(plan[4]), (std::vector<std::string>{kMissing}));
    EXPECT_TRUE(log.mentions("Levítico"));
}

TEST(Scripture, PrayerPurposes) {
    backend::FileResources resources({kBasic});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    EXPECT_EQ(scripture.prayerPurposes(), (std::vector<std::string>{"Família", "Igreja", "Saúde"}));
}

TEST(Scripture, MissingResourcesGiveFallbacks) {
    backend::FileResources resources({kBasic + "/does-not-exist"});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    const DailyTexts t = scripture.daily(1);
    EXPECT_EQ(t.bilhete, scripture::kAdviceMissing);
    EXPECT_TRUE(t.books.empty());
    // Without the list of references there is nothing to show beside the text, so the day's
    // fallback stands alone, unlike a verse that is merely not found.
    EXPECT_EQ(t.VersiculoDia, scripture::kVerseOfTheDayMissing);
    EXPECT_EQ(scripture.verse(1, 1, 1), kMissing);
    EXPECT_TRUE(scripture.readingPlan().empty());
    EXPECT_TRUE(scripture.prayerPurposes().empty());
    for (const char* path : {"text/daily-advice.xml", "text/books.xml", "text/daily-references.xml", "text/bible.xml"})
        EXPECT_TRUE(log.mentions(path)) << path;
}

TEST(Scripture, BrokenResourcesGiveFallbacks) {
    backend::FileResources resources({kBroken});
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    const DailyTexts t = scripture.daily(1);
    EXPECT_EQ(t.bilhete, scripture::kAdviceMissing);
    // The books and the references can still be read in this set; only the advice and the Bible
    // cannot. The book number and the reference therefore survive, and just the verse text falls
    // back.
    EXPECT_EQ(t.Livro, 1);
    EXPECT_EQ(t.VersiculoDia, reference(kMissing, "Gênesis 1:1"));
    // The log gives the path in quotes and the line where parsing stopped, so a broken resource
    // can be found from the log alone.
    EXPECT_TRUE(log.mentions("text/daily-advice.xml\": invalid XML (line 4"));
    EXPECT_TRUE(log.mentions("text/bible.xml\": invalid XML"));
}

TEST(Scripture, ResourcePathsCanBeNamed) {
    testing::MemoryResources resources;
    // Entry 0 comes first in the file, so day 1 reads the second element, "um".
    resources.put("outro/conselhos.xml", "<Bilhete><conselho>zero</conselho><conselho>um</conselho></Bilhete>");
    CollectingLog log;
    ScripturePaths paths;
    paths.advice = "outro/conselhos.xml";
    Scripture scripture(resources, testing::xml(), log, paths);
    EXPECT_EQ(scripture.dailyAdvice(1), "um");
    // The default path must not even be asked for once another one is named.
    EXPECT_EQ(resources.reads.count(scripture::kAdvicePath), 0u);
}

TEST(Scripture, EachResourceIsReadOnce) {
    backend::FileResources files({kBasic});
    // This layer holds no texts of its own; it passes each read on to the files and counts it by
    // path.
    testing::MemoryResources resources(&files);
    CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    // Several days, passages and repeated calls give every resource more than one chance to be
    // read again.
    for (int day : {1, 2, 366}) scripture.daily(day);
    for (const auto& p : scripture.readingPlan()) scripture.passageVerses(p);
    scripture.verse(1, 1, 1);
    scripture.prayerPurposes();
    scripture.prayerPurposes();
    for (const auto& [path, count] : resources.reads) EXPECT_EQ(count, 1) << path;
    // The total proves that all six resources were really used; the loop above would also pass if
    // nothing had been read.
    EXPECT_EQ(resources.reads.size(), 6u);
}

}  // namespace
}  // namespace quorane
