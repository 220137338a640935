// The desktop's keyboard and mouse conventions: selection edits, the word a double click takes, Home and
// End, Tab between fields, Escape as the back control, the wheel, and a click that places the caret.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/desktop/desktop_input.h"
#include "backends/desktop/renderer.h"
#include "backends/desktop/text_input.h"
#include "backends/sim/sim_app.h"

namespace quorane::backend {
namespace {

// Tests the desktop's editing and pointing helpers, first as plain functions on strings and
// hand-built elements, then on the app's real screens. Text positions are byte offsets, so samples
// with two-byte letters show how offsets and characters differ. The ScreenInput fixture starts the
// app on a simulated device and advances it in frames of 1/60 s, without waiting in real time. The
// last test measures text with real fonts and is skipped where they are not usable.
TEST(TextSelection, ReplacingAndDeletingARange) {
    struct Case {
        std::string text;
        // In "oração" the ç takes bytes 3 and 4, so the end offset 4 moves back to 3 and only the
        // "a" at 2 is removed. An end past the text, such as 99, counts as its length.
        std::size_t from, to;
        std::string typed;
        bool multiline;
        std::string result;
        std::size_t caret;
    } cases[] = {
        {"Pai nosso", 0, 3, "Senhor", false, "Senhor nosso", 6},
        {"Pai nosso", 9, 4, "", false, "Pai ", 4},         // the ends in either order
        {"oração", 2, 4, "", false, "orção", 2},           // an offset inside a character snaps to its start
        {"a\nb", 1, 2, "\n", false, "a b", 2},            // a single-line field keeps one line
        {"a\nb", 1, 2, "\n", true, "a\nb", 2},
        {"fé", 0, 99, "amor", false, "amor", 4},
    };
    for (const auto& c : cases) {
        // The caret goes in as 0 each time, so the one that comes out depends on the edit alone:
        // the lower end of the range plus the bytes typed, as 0 + 6 for "Senhor".
        const TextEdit e = replaceRange({c.text, 0}, c.from, c.to, c.typed, c.multiline);
        EXPECT_EQ(e.text, c.result) << c.text;
        EXPECT_EQ(e.caret, c.caret) << c.text;
    }
}

TEST(TextSelection, TheWordUnderADoubleClick) {
    struct Case {
        std::string text;
        std::size_t at;
        std::string word;
    } cases[] = {
        {"Graça e paz", 2, "Graça"},
        {"Graça e paz", 5, "Graça"},  // inside the ç (two bytes) it is still the whole word
        {"Graça e paz", 6, " "},
        {"Graça e paz", 7, "e"},
        {"Graça e paz", 11, "paz"},  // past the end: the last word
        {"amém!!! sim", 5, "!!!"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        // The range is half open, so last - first is its length and an empty text gives an empty
        // range. Spaces and punctuation form runs of their own: in "amém!!! sim" the marks are
        // bytes 5 to 7.
        const auto [first, last] = wordAt(c.text, c.at);
        EXPECT_EQ(c.text.substr(first, last - first), c.word) << c.text << " @" << c.at;
    }
}

TEST(TextSelection, HomeAndEndStayOnTheCaretsLine) {
    // The lines start at bytes 0, 3 and 8, and ê takes two bytes, so the size is 13. The end of
    // the middle line is 7, the offset of its line break. With false as the last argument, line
    // breaks do not count and the whole text is one line.
    const std::string text = "um\ndois\ntrês";
    EXPECT_EQ(lineStart(text, 5, true), 3u);
    EXPECT_EQ(lineEnd(text, 5, true), 7u);
    EXPECT_EQ(lineStart(text, 5, false), 0u);
    EXPECT_EQ(lineEnd(text, 5, false), text.size());
    EXPECT_EQ(lineEnd(text, 9, true), text.size());
}

TEST(TabOrder, VisibleEnabledFieldsInDocumentOrderWrappingAround) {
    Element root;
    auto field = [&root](const std::string& name, bool on = true, bool enabled = true) {
        auto e = std::make_unique<Element>();
        e->name = name;
        e->setIsInput(true);
        e->setActive(on);
        e->setInteractable(enabled);
        return &root.add(std::move(e));
    };
    Element* a = field("a");
    field("hidden", false);
    field("locked", true, false);
    Element* b = field("b");
    EXPECT_EQ(nextField(root, a, false), b);
    EXPECT_EQ(nextField(root, b, false), a);
    EXPECT_EQ(nextField(root, a, true), b);
    EXPECT_EQ(nextField(root, nullptr, false), a);
    Element empty;
    EXPECT_EQ(nextField(empty, nullptr, false), nullptr);
}

// The real screens on the simulated device.
class ScreenInput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorane-input-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        registerAppBehaviours(registry);
        SimOptions o;
        o.dataDir = dir + "/data";  // its lock file beside it, inside the scratch folder
        o.resourceDirs = builtinResourceDirs();
        o.sceneDirs = {scenesDir()};
        device = std::make_unique<SimDevice>(o);
        ASSERT_TRUE(device->start(registry, "Intro").ok());
        run(3.6);
    }
    void TearDown() override {
        device.reset();
        std::filesystem::remove_all(dir);
    }
    void run(double seconds) {
        for (int i = 0, n = int(seconds * 60); i < n; ++i) device->frame(1.f / 60);
    }
    void open(const std::string& scene) {
        device->player()->loadScene(scene);
        run(1.5);
        ASSERT_EQ(device->player()->sceneName(), scene);
    }
    Player& player() { return *device->player(); }

    std::string dir;
    BehaviourRegistry registry;
    std::unique_ptr<SimDevice> device;
};

TEST_F(ScreenInput, EscapeTapsTheBackControlThatIsShown) {
    EXPECT_EQ(backControl(player()), nullptr);  // Home has none: Escape does not quit
    open("Santuario");
    Element* back = backControl(player());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "btnVoltarIntro");  // the set-up panel's own back, above the screen's
    open("AlertaJejum");
    ASSERT_NE(backControl(player()), nullptr);
    EXPECT_EQ(backControl(player())->name, "btnVoltar");
    player().tapElement(*backControl(player()));
    run(1);
    EXPECT_EQ(player().sceneName(), "Home");
}

// A dialog's own cancel is the back while it shows, and the story's close is the story's back: the device's
// back closes the dialog and leaves the story, and never leaves the app from under them.
TEST_F(ScreenInput, TheBackClosesTheDialogThatShowsFirst) {
    struct Case {
        std::string scene, opener;  // a control to tap, or an operation of the controller
        std::string back;           // the back while the dialog shows
        std::string after;          // the back once it closed ("" when the screen has none)
    } cases[] = {
        {"Home", "OptLanguage", "painelIdioma", ""},
        {"Home", "OptLembrete", "btnLembretePronto", ""},
        {"Metas", "OpenInfo", "btnFecharInfo", "btnVoltar"},
        {"Meditations", "btnSons", "btnFechar", "btnVoltar"},
    };
    for (const auto& c : cases) {
        open(c.scene);
        if (Element* opener = player().findElement(c.opener)) {
            if (c.scene == "Home") {
                ASSERT_TRUE(player().controller()->callOperation("SetAba", {Arg::num(1)}));
            }
            run(0.5);
            player().tapElement(*opener);
        } else {
            ASSERT_TRUE(player().controller()->callOperation(c.opener, {})) << c.opener;
        }
        run(1);
        Element* back = backControl(player());
        ASSERT_NE(back, nullptr) << c.opener;
        EXPECT_EQ(back->name, c.back) << c.opener;
        player().tapElement(*back);
        run(1);
        EXPECT_EQ(player().sceneName(), c.scene) << c.opener;
        Element* after = backControl(player());
        EXPECT_EQ(after ? after->name : "", c.after) << c.opener;
    }
    open("Promessas");
    ASSERT_NE(backControl(player()), nullptr);
    player().tapElement(*backControl(player()));
    run(3);
    EXPECT_EQ(player().sceneName(), "Home");
}

TEST_F(ScreenInput, TheArrowKeysTurnTheReadersChapters) {
    EXPECT_EQ(controlNamed(player(), "btnProximo"), nullptr);  // Home turns no pages
    open("Biblia");
    EXPECT_EQ(controlNamed(player(), "btnProximo"), nullptr);  // the book list neither
    auto* reader = player().controller();
    ASSERT_TRUE(reader->callOperation("Abrir", {Arg::num(19), Arg::num(119), Arg::num(0)}));
    run(0.5);
    Element* next = controlNamed(player(), "btnProximo");
    ASSERT_NE(next, nullptr);
    player().tapElement(*next);
    run(0.1);
    EXPECT_EQ(player().findElement("TituloTxt")->text(), "Salmos 120");
    Element* previous = controlNamed(player(), "btnAnterior");
    ASSERT_NE(previous, nullptr);
    player().tapElement(*previous);
    player().tapElement(*controlNamed(player(), "btnAnterior"));
    run(0.1);
    EXPECT_EQ(player().findElement("TituloTxt")->text(), "Salmos 118");
    ASSERT_TRUE(reader->callOperation("Abrir", {Arg::num(1), Arg::num(1), Arg::num(0)}));
    run(0.1);
    EXPECT_EQ(controlNamed(player(), "btnAnterior"), nullptr);  // nothing before Genesis 1
}

TEST_F(ScreenInput, TheWheelScrollsTheListAndStopsAtItsEnds) {
    open("Leitura");
    Element* list = player().findElement("ListScroll");
    ASSERT_NE(list, nullptr);
    const float x = list->rect.x + list->rect.w / 2, y = list->rect.y + list->rect.h / 2;
    EXPECT_FALSE(wheelScroll(player(), x, y, -120));  // at the top already
    EXPECT_TRUE(wheelScroll(player(), x, y, 120));
    EXPECT_GT(list->scrollY(), 0);
    EXPECT_TRUE(wheelScroll(player(), x, y, -1e6f));
    EXPECT_EQ(list->scrollY(), 0);
    EXPECT_FALSE(wheelScroll(player(), 5, 5, 120));  // the header scrolls nothing
}

TEST(ClickCaret, AClickPlacesTheCaretNearestToIt) {
    ASSERT_TRUE(initSdl(true).ok());
    Fonts fonts;
    if (!fonts.usable()) GTEST_SKIP() << fonts.problem();
    Element field;
    field.setIsInput(true);
    field.setTextOnly("Pai nosso que estás nos céus");
    field.setFontSize(40);
    field.rect = {100, 100, 900, 80};
    EXPECT_EQ(caretAt(fonts, field, 0, 90, 140), 0u);
    EXPECT_EQ(caretAt(fonts, field, 0, 1000, 140), field.text().size());
    const std::size_t middle = caretAt(fonts, field, 0, 300, 140);
    EXPECT_GT(middle, 0u);
    EXPECT_LT(middle, field.text().size());
    // Always a character boundary.
    for (float x = 100; x < 1000; x += 7) {
        const std::size_t at = caretAt(fonts, field, 0, x, 140);
        EXPECT_EQ(clampCaret(field.text(), at), at);
    }
}

}  // namespace
}  // namespace quorane::backend
