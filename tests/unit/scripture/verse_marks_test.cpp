// The marks on verses: a highlight or a bookmark over marked verses, and the marks through a change of Bible
// (kept where the new Bible has the verses, kept aside where it has not, and back with the first Bible).
#include <gtest/gtest.h>

#include "scripture/scripture.h"
#include "scripture/verse_marks.h"
#include "scripture_support.h"

namespace quorane {
namespace {

// A Bible of two books: the first with one chapter of `verses` verses ("1.1.v"), the second with two chapters.
BibleText bibleWith(int verses) {
    std::string xml = "<bible><book><chapter>";
    for (int v = 1; v <= verses; ++v) xml += "<verse>1.1." + std::to_string(v) + "</verse>";
    xml += "</chapter></book><book><chapter><verse>2.1.1</verse></chapter><chapter>";
    for (int v = 1; v <= 4; ++v) xml += "<verse>2.2." + std::to_string(v) + "</verse>";
    xml += "</chapter></book></bible>";
    auto doc = testing::xml().parse(std::string_view(xml));
    EXPECT_TRUE(doc) << doc.error();
    return BibleText(std::move(*doc));
}

VerseSelection pick(int book, int chapter, std::vector<int> verses) {
    return {book, chapter, std::move(verses)};
}

// The colours of a chapter's verses, and "*" for each bookmarked verse: "1 4* 0".
std::string looks(const VerseMarks& marks, int book, int chapter, const BibleText& bible) {
    std::string out;
    for (const auto& l : marks.chapterLooks(book, chapter, bible)) {
        if (!out.empty()) out += ' ';
        out += std::to_string(l.colour) + (l.bookmark ? "*" : "");
    }
    return out;
}

const MarkBible kLonga{"Longa|pt", "Longa"};
const MarkBible kCurta{"Curta|pt", "Curta"};
const DateTime kMonday = DateTime::local(2025, 3, 10, 8, 30, 0);

TEST(VerseMarks, AHighlightTakesThePlaceOfTheOneUnderItAndLeavesTheRest) {
    const BibleText bible = bibleWith(6);
    VerseMarks marks;
    marks.highlight(pick(1, 1, {1, 2, 3, 4, 5}), 1, kLonga, bible, kMonday);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.all()[0].texto, "1.1.1 1.1.2 1.1.3 1.1.4 1.1.5");
    marks.highlight(pick(1, 1, {3, 4}), 4, kLonga, bible, kMonday);
    EXPECT_EQ(looks(marks, 1, 1, bible), "1 1 4 4 1 0");
    // The older highlight is cut in two, each part with its own text; the new one comes last.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks.all()[0].texto, "1.1.1 1.1.2");
    EXPECT_EQ(marks.all()[1].texto, "1.1.5");
    EXPECT_EQ(marks.all()[2].versiculo, 3);
    EXPECT_EQ(marks.all()[2].ate, 4);

    // Verses apart in one selection make one mark per run.
    marks.highlight(pick(1, 1, {1, 6}), 2, kLonga, bible, kMonday);
    EXPECT_EQ(looks(marks, 1, 1, bible), "2 1 4 4 1 2");
    marks.removeHighlight(pick(1, 1, {2, 3}), bible);
    EXPECT_EQ(looks(marks, 1, 1, bible), "2 0 0 4 1 2");
    EXPECT_TRUE(marks.anyHighlighted(pick(1, 1, {2, 4}), bible));
    EXPECT_FALSE(marks.anyHighlighted(pick(1, 1, {2, 3}), bible));

    // Bookmarks are marks of their own, over highlights or not.
    marks.bookmark(pick(1, 1, {4, 5}), kLonga, bible, kMonday);
    EXPECT_EQ(looks(marks, 1, 1, bible), "2 0 0 4* 1* 2");
    EXPECT_TRUE(marks.allBookmarked(pick(1, 1, {4, 5}), bible));
    EXPECT_FALSE(marks.allBookmarked(pick(1, 1, {3, 4}), bible));
    marks.removeBookmark(pick(1, 1, {5}), bible);
    EXPECT_EQ(looks(marks, 1, 1, bible), "2 0 0 4* 1 2");
    // Another chapter is not touched.
    EXPECT_EQ(looks(marks, 2, 2, bible), "0 0 0 0");
}

TEST(VerseMarks, MarksThroughAChangeOfBibleAreKeptOrKeptAside) {
    const BibleText longa = bibleWith(6);
    const BibleText curta = bibleWith(3);
    VerseMarks marks;
    marks.highlight(pick(1, 1, {2, 3}), 3, kLonga, longa, kMonday);     // in both Bibles
    marks.highlight(pick(1, 1, {3, 4, 5}), 5, kLonga, longa, kMonday);  // verses the short one lacks
    marks.bookmark(pick(2, 2, {4}), kLonga, longa, kMonday);
    EXPECT_EQ(looks(marks, 1, 1, longa), "0 3 5 5 5 0");

    // The short Bible in use: the first mark shows, the one past its verses is aside and untouched.
    std::vector<bool> shown;
    for (const Marcador& m : marks.all()) shown.push_back(VerseMarks::inBible(m, &curta));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(looks(marks, 1, 1, curta), "0 3 0");
    EXPECT_EQ(looks(marks, 2, 2, curta), "0 0 0 0*");
    // Changes there leave the mark aside as it was.
    marks.highlight(pick(1, 1, {3}), 1, kCurta, curta, kMonday);
    marks.removeHighlight(pick(1, 1, {2}), curta);
    EXPECT_EQ(looks(marks, 1, 1, curta), "0 0 1");
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks.all()[0].versiculo, 3);
    EXPECT_EQ(marks.all()[0].ate, 5);
    EXPECT_EQ(marks.all()[0].nomeBiblia, "Longa");
    EXPECT_EQ(marks.all()[2].nomeBiblia, "Curta");

    // What is stored and read again is the same; with the first Bible back, the mark aside shows again.
    const VerseMarks again(marks.record());
    EXPECT_EQ(again.all(), marks.all());
    EXPECT_EQ(looks(again, 1, 1, longa), "0 0 1 5 5 0");

    // No Bible at all: nothing shows, nothing goes.
    EXPECT_FALSE(VerseMarks::inBible(marks.all()[0], nullptr));
}

TEST(VerseMarks, ReferencesAndSharedText) {
    struct Case {
        std::vector<int> verses;
        const char* reference;
    };
    for (const Case& c : {Case{{16}, "João 3:16"}, Case{{16, 17, 18}, "João 3:16-18"},
                          Case{{16, 17, 18, 20}, "João 3:16-18,20"}, Case{{1, 3, 5}, "João 3:1,3,5"}}) {
        EXPECT_EQ(VerseMarks::reference("João", 3, pick(43, 3, c.verses).runs()), c.reference);
    }
    EXPECT_EQ(VerseMarks::shareText("João 3:16", "Almeida", "Porque Deus amou o mundo"),
              "João 3:16 (Almeida) — Porque Deus amou o mundo");
    EXPECT_EQ(VerseMarks::shareText("João 3:16", "", "Porque"), "João 3:16 — Porque");
}

}  // namespace
}  // namespace quorane
