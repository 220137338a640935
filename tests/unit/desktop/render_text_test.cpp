// Rich text, line layout, field editing and the idle-frame digest of the desktop renderer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>

#include "backends/desktop/fonts.h"
#include "backends/desktop/renderer.h"
#include "runtime/layout.h"
#include "backends/desktop/text_input.h"

namespace quorane::backend {
namespace {

// Takes text through the desktop renderer's stages: tags become styled runs, runs become lines of
// measured glyphs, and the measured heights size elements before a paint list is built. The layout
// tests share a fixture that starts SDL and skips when no font can be used; the markup, editing
// and changed-area tests do without it. Editing works on byte offsets into UTF-8, so a caret is a
// byte position and not a character count. The changed-area test depends on call order, because
// every query is compared with the tree as the previous query saw it.
TEST(RichText, TagsSplitTheTextIntoStyledRuns) {
    struct Run {
        std::string text;
        bool bold;
        // 0 means that no size tag encloses the run; otherwise it is the tag's number times
        // kRichSizeScale.
        float size;
    };
    // In the nested case a run ends at each tag: bold stays on through the inner size tag, and the
    // size falls back to 0 after it, which gives five runs. A tag pair around nothing gives no run
    // at all, not an empty one.
    struct Case {
        std::string text;
        std::vector<Run> runs;
    } cases[] = {
        {"plain", {{"plain", false, 0}}},
        {"verse\n\n<b><size=22>Salmos 23:1</size></b>",
         {{"verse\n\n", false, 0}, {"Salmos 23:1", true, 22 * kRichSizeScale}}},
        {"a <b>b <size=10>c</size> d</b> e",
         {{"a ", false, 0}, {"b ", true, 0}, {"c", true, 10 * kRichSizeScale}, {" d", true, 0}, {" e", false, 0}}},
        // Not a known tag: it stays text. A stray closing tag changes nothing.
        {"1 < 2 and <u>x</u>", {{"1 < 2 and <u>x</u>", false, 0}}},
        {"</b>x", {{"x", false, 0}}},
        {"<b></b>", {}},
    };
    for (const auto& c : cases) {
        const auto runs = parseRichText(c.text);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the
        // length of the first.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.text;
            EXPECT_FLOAT_EQ(runs[i].size, c.runs[i].size) << c.text;
        }
    }
    const auto coloured = parseRichText("<color=#ff0000>red</color> rest");
    ASSERT_EQ(coloured.size(), 2u);
    EXPECT_TRUE(coloured[0].hasColor);
    // ff maps to 1 and 00 to 0; alpha is 1 when the tag gives only six digits.
    EXPECT_EQ(coloured[0].color, (Color{1, 0, 0, 1}));
    // What a person typed is never markup.
    EXPECT_EQ(parseRichText("<b>x</b>", false).front().text, "<b>x</b>");
}

class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure or a skip raised here keeps the test body from running, so the tests can
    // take a working font for granted.
    void SetUp() override {
        ASSERT_TRUE(initSdl(true).ok());
        if (!fonts.usable()) GTEST_SKIP() << fonts.problem();
    }
    // Size 40 has to match the setFontSize(40) of the measurer test, which compares its heights
    // with layouts made in this style.
    TextStyle style(float width, HAlign align = HAlign::Left) {
        TextStyle s;
        s.size = 40;
        s.width = width;
        s.align = align;
        return s;
    }
    // Built with the fixture, so before SetUp calls initSdl; usable() is asked only after that
    // call.
    Fonts fonts;
};

TEST_F(TextLayoutTest, WrapsAtTheWidthAndBreaksAtNewLines) {
    const std::string text = "Porque Deus amou o mundo de tal maneira que deu o seu Filho unigênito";
    const TextLayout one = fonts.layout(text, style(100000));
    const TextLayout narrow = fonts.layout(text, style(400));
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_GT(narrow.lines.size(), 2u);
    for (const auto& l : narrow.lines) EXPECT_LE(l.width, 400.5f);
    // Every word is still there, in order.
    std::string joined;
    // The space at which a line wraps belongs to neither line, so one is put back after every line
    // and the surplus last one is cut off before comparing.
    for (const auto& l : narrow.lines) {
        for (const auto& s : l.segments) joined += s.text;
        joined += ' ';
    }
    EXPECT_EQ(joined.substr(0, joined.size() - 1), text);
    // "\n\n" leaves an empty line between two lines.
    EXPECT_EQ(fonts.layout("a\n\nb", style(1000)).lines.size(), 3u);
    // A word longer than a line is cut into pieces that fit.
    const TextLayout cut = fonts.layout(std::string(60, 'm'), style(300));
    EXPECT_GT(cut.lines.size(), 1u);
    for (const auto& l : cut.lines) EXPECT_LE(l.width, 300.5f);
}

TEST_F(TextLayoutTest, ASizeTagMakesATallerLineAndAlignmentPlacesLines) {
    const TextLayout plain = fonts.layout("x\nSalmos 23:1", style(1000));
    const TextLayout big = fonts.layout("x\n<b><size=22>Salmos 23:1</size></b>", style(1000));
    ASSERT_EQ(big.lines.size(), 2u);
    EXPECT_GT(big.lines[1].height, plain.lines[1].height * 1.2f);
    EXPECT_GT(big.lines[1].width, plain.lines[1].width * 1.2f);
    const TextLayout centred = fonts.layout("a long first line\nb", style(1000, HAlign::Center));
    // Centring is judged against the width of the layout itself, not the wrap width of 1000: the
    // middle of "b" has to lie within 1 unit of half that width.
    const auto& last = centred.lines[1].segments.front();
    EXPECT_NEAR(last.x + last.width / 2, centred.width / 2, 1.0f);
}

TEST_F(TextLayoutTest, TheMeasurerGivesTheWrappedHeight) {
    Element e;
    e.setText(
        "Porque Deus amou o mundo de tal maneira que deu o seu Filho unigênito, para que todo aquele que nele crê");
    e.setFontSize(40);
    const auto measure = fonts.measurer();
    const float wide = measure(e, 5000), narrow = measure(e, 400);
    EXPECT_NEAR(wide, fonts.layout(e.text(), style(5000)).height, 0.01f);
    EXPECT_GT(narrow, 3 * wide);
    e.setPadding(50);  // padding narrows the lines
    EXPECT_GT(measure(e, 400), narrow);
}

// A verse laid out with the measurer of the window's scale is as tall as the lines the paint list draws it in
// there. Measured at the canvas's own size instead, Gênesis 2:2 and 2:5 of the shared Almeida took a line
// more than they were drawn in at the usual window's scale, and a blank line showed after them.
TEST_F(TextLayoutTest, AVerseIsMeasuredInTheLinesItIsDrawnInAtTheWindowsScale) {
    std::ifstream in(QUORANE_SHARED "/bibles/por-almeida-1819.zefania.xml");
    if (!in) GTEST_SKIP() << "the shared test Bible is not there";
    // The verses of Gênesis 1 to 5, read as they stand in the file.
    std::vector<std::string> verses;
    // Finds a verse only when its opening and closing tags share a line; group 1 is the raw text
    // between them.
    const std::regex vers("<VERS vnumber=\"[0-9]+\">(.*)</VERS>");
    int chapters = 0;
    // Chapters are counted from the top of the file, so the first book must be Gênesis. The sixth
    // chapter tag ends the loop, but only after the current line is handled, hence the second
    // check before a verse is taken.
    for (std::string line; std::getline(in, line) && chapters <= 5;) {
        if (line.find("<CHAPTER ") != std::string::npos) ++chapters;
        std::smatch m;
        if (chapters <= 5 && std::regex_search(line, m, vers)) verses.push_back(m[1].str());
    }
    // With no verses the loops below would check nothing and still pass.
    ASSERT_GT(verses.size(), 100u);
    for (const float scale : {450.f / 1080, 720.f / 1080, 1.f}) {
        const auto measure = fonts.measurer(scale);
        for (const std::string& verse : verses) {
            Element root;
            root.setW(1080);
            root.setH(1920);
            Element& e = root.add(std::make_unique<Element>());
            e.setW(770);
            // The height is left to layoutTree, which asks the measurer for it and leaves the
            // result in e.rect.h.
            e.setAutoHeight(true);
            e.setFont("serif");
            e.setFontSize(44);
            e.setText(verse);
            layoutTree(root, measure);
            PaintList list;
            buildPaintList(root, {}, {.scale = scale}, list);
            const PaintCommand* run = nullptr;
            // Keeps the last text command. The pointer refers into list.commands, so the list must
            // not change while it is used.
            for (const PaintCommand& c : list.commands)
                if (c.op == PaintCommand::Op::Text) run = &c;
            ASSERT_NE(run, nullptr);
            // The command's style is already in window units, so the canvas height is scaled
            // before comparing: 120 at 720/1080 becomes 80. Half a unit is far less than a line,
            // so one line too many or too few fails.
            const float drawn = fonts.layout(run->text().text, run->text().style).height;
            EXPECT_NEAR(e.rect.h * scale, drawn, 0.5f) << "at " << scale << ": " << verse;
        }
    }
}

TEST_F(TextLayoutTest, TheCaretFollowsTheText) {
    const TextStyle s = style(1000);
    // Offset 2 is after "b" but before the line break, 3 is the start of the second line, and 5 is
    // the end of the text.
    const std::string text = "ab\ncd";
    const TextLayout l = fonts.layout(text, s);
    const auto start = fonts.caret(l, text, 0, s);
    const auto afterB = fonts.caret(l, text, 2, s);
    const auto lineTwo = fonts.caret(l, text, 3, s);
    const auto end = fonts.caret(l, text, 5, s);
    EXPECT_FLOAT_EQ(start.x, 0);
    EXPECT_GT(afterB.x, 0);
    EXPECT_FLOAT_EQ(lineTwo.x, 0);
    EXPECT_GT(lineTwo.y, start.y);
    EXPECT_NEAR(end.x, l.lines[1].width, 0.5f);
}

TEST(FieldEditing, EditsKeepWholeCharacters) {
    // The characters start at bytes 0, 1, 3 and 5 and the text ends at 6; offsets 2 and 4 fall
    // inside a character.
    const std::string word = "ação";  // ç and ã take two bytes each
    struct Case {
        const char* what;
        // The edits run while the table is built; the loop only compares. Typing "é" at 1 moves
        // the caret by its two bytes to 3, while a caret at 2 first goes back to 1, so "x" leaves
        // it at 2. In the invalid-bytes case "b" is a separate literal because it would otherwise
        // be read as a digit of the hex escape.
        TextEdit result, expected;
    } cases[] = {
        {"backspace after ç", deleteBackward({word, 3}), {"aão", 1}},
        {"backspace at start", deleteBackward({word, 0}), {word, 0}},
        {"delete before ã", deleteForward({word, 3}), {"aço", 3}},
        {"delete at end", deleteForward({word, word.size()}), {word, word.size()}},
        {"typing in the middle", insertText({word, 1}, "é", false), {"aéção", 3}},
        {"a caret inside a character snaps back", insertText({word, 2}, "x", false), {"axção", 2}},
        {"line breaks in a single-line field", insertText({"", 0}, "um\ndois", false), {"um dois", 7}},
        {"line breaks in a multi-line field", insertText({"", 0}, "um\r\ndois", true), {"um\ndois", 7}},
        {"invalid bytes are dropped", insertText({"", 0}, std::string("a\xff\xc3") + "b", false), {"ab", 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.text, c.expected.text) << c.what;
        EXPECT_EQ(c.result.caret, c.expected.caret) << c.what;
    }
    EXPECT_EQ(previousCharacter(word, 5), 3u);
    EXPECT_EQ(nextCharacter(word, 1), 3u);
    // A character limit cut the text: the caret stays within it, on a boundary.
    EXPECT_EQ(caretAfterChange("aç", 10), 3u);
}

TEST(ChangedAreas, FollowWhatIsDrawnOnly) {
    auto canvas = OffscreenCanvas::create();
    ASSERT_TRUE(canvas.ok());
    Renderer& r = (*canvas)->renderer();
    Element root;
    auto child = std::make_unique<Element>();
    child->setColor({1, 0, 0, 1});
    child->setText("x");
    Element& c = root.add(std::move(child));
    const auto layout = [&] { layoutTree(root, estimateTextHeight()); };
    layout();
    // The first query only records the tree, so its result is ignored.
    r.changedAreas(root);
    EXPECT_TRUE(r.changedAreas(root).empty());
    c.name = "renamed";  // names are not drawn
    layout();
    EXPECT_TRUE(r.changedAreas(root).empty());
    // The changes add up on one element, each compared with the state after the one before.
    // Deactivating comes last, as an element that is not drawn has nothing left to change.
    for (auto change : std::initializer_list<std::function<void()>>{
             [&] { c.setColor(c.color().withAlpha(0.5f)); }, [&] { c.setText("y"); }, [&] { c.setAnimAlpha(0.2f); },
             [&] { c.setY(10); }, [&] { c.setActive(false); }}) {
        change();
        layout();
        EXPECT_FALSE(r.changedAreas(root).empty());
    }
}

}  // namespace
}  // namespace quorane::backend
