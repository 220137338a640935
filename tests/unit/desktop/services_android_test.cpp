// The Android classes as the desktop plays them, and the desktop dialogs behind them (a fake zenity).
#if defined(QUORANE_HAS_DESKTOP)
#include <SDL.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "backends/common/file_resources.h"
#include "backends/common/posix_files.h"
#include "backends/desktop/android_desktop.h"
#include "calm/music_player.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::CapturingLog;
using testing_desktop::FakeZenity;
using testing_desktop::TempDir;
using testing_desktop::waitFor;

// Calls the emulated Android classes by their Java names and checks the results, the answers and
// the sound. A dialog call runs zenity in a process of its own, and its answer waits in the
// main-thread queue until the test drains it; the receiver then records it in answers. A test
// therefore sets what the fake zenity will say, makes the call, and drains the queue until the
// answer is there. Sharing reports through notes instead, and the music service plays through
// SdlAudio on the dummy driver.
const std::string kData = std::string(QUORANE_TEST_DATA) + "/desktop";
constexpr const char* kPlugin = "com.abc.myplugin.Plugin";

// Compares whole arguments, so a title with spaces is found only if it reached the process as one
// argument.
bool has(const std::vector<std::string>& args, const std::string& a) {
    return std::find(args.begin(), args.end(), a) != args.end();
}

class DesktopAndroidTest : public ::testing::Test {
protected:
    // The audio member is built with the fixture, before SetUp, so the driver has to be chosen
    // once for the suite ahead of that.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void SetUp() override {
        android.setReceiver("Plugin", [this](const std::string& method, const std::string& argument) {
            answers.emplace_back(method, argument);
        });
    }
    // Runs the main-thread queue until `n` answers came.
    bool answered(std::size_t n) {
        // Nothing else drains the queue in these tests: without the drain step the answer would
        // stay queued and the wait would run out.
        return waitFor([&] { return answers.size() >= n; }, 10, [&] { queue.drain(); });
    }
    // Runs the main-thread queue until the dialog ran and whatever it answered was delivered.
    void settle() {
        // For cases where no answer is expected and there is nothing to count. The args file shows
        // that the fake ran; the 40 rounds of 5 ms then give a wrong answer about 200 ms to turn
        // up.
        waitFor([&] { return std::filesystem::exists(bin.path() + "/zenity.args"); });
        for (int i = 0; i < 40; ++i) {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static platform::Bytes pcm16(const std::vector<float>& samples) {
        platform::Bytes out;
        for (float v : samples) {
            // Samples must lie in -1 to 1. The step through a signed integer is needed because
            // converting a negative float straight to unsigned is undefined. For example -0.5
            // becomes -16383, or 0xC001, and is stored as 01 C0, low byte first.
            const auto s = std::uint16_t(std::int32_t(v * 32767.f));
            out.push_back(std::uint8_t(s & 0xff));
            out.push_back(std::uint8_t(s >> 8));
        }
        return out;
    }

    // The order of the members matters: later ones are built from earlier ones, such as the fake
    // from the path of bin and android from nearly everything above it, and they are destroyed in
    // reverse.
    TempDir dir, bin;
    FakeZenity zenity{bin.path()};
    PosixFiles files{dir.path()};
    FileResources resources{{kData}};
    LocalClock clock;
    CapturingLog log;
    MainQueue queue;
    ProcessRunner processes;
    SdlAudio audio{resources, log};
    DesktopNotifications notifications{files, resources, clock, log, processes, {false}};
    std::vector<std::pair<std::string, std::string>> notes;
    DesktopSystem system{log, processes,
                         [this](const std::string& t, const std::string& x) { notes.emplace_back(t, x); }};
    // Gets the path of the fake directly, so these tests do not depend on PATH.
    DesktopPicker picker{processes, queue, log, zenity.path()};
    DesktopAndroid android{queue, system, picker, notifications, audio, log};
    std::vector<std::pair<std::string, std::string>> answers;
};

TEST_F(DesktopAndroidTest, UnknownClassesAndMethodsFailAsOnAndroid) {
    // The method name is one the plugin class does have; the class is what fails here. Below, the
    // known class with an unknown method gives the other error.
    auto r = android.callStatic("com.abc.Other", "shareText", {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "java.lang.ClassNotFoundException: com.abc.Other");
    auto c = android.construct("com.example.Nothing", {});
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error(), "java.lang.ClassNotFoundException: com.example.Nothing");
    auto m = android.callStatic(kPlugin, "fly", {});
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), "java.lang.NoSuchMethodError: fly");
}

TEST_F(DesktopAndroidTest, TakeImageAnswersWithThePathChosen) {
    const std::string photo = dir.path() + "/minha foto.png";
    // The temporary stream closes at the end of the statement, so the file exists before the
    // dialog names it. A path that is no file would get no answer.
    std::ofstream(photo) << "png";
    // zenity ends its output with a line break, which must not become part of the path.
    zenity.answer(photo + "\n");
    // The title starts with dashes on purpose: it has to arrive inside the --title= argument,
    // where it cannot be taken for an option.
    ASSERT_TRUE(android.callStatic(kPlugin, "takeImage", {std::string("--Escolha a foto")}));
    EXPECT_TRUE(answers.empty()) << "answers arrive through the main-thread queue";
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(answers[0], std::make_pair(std::string("TakeImageCallback"), photo));
    const auto args = zenity.args();
    EXPECT_TRUE(has(args, "--file-selection"));
    EXPECT_TRUE(has(args, "--title=--Escolha a foto"));
    EXPECT_TRUE(has(args, "--file-filter=*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG"));
}

TEST_F(DesktopAndroidTest, AnUnchosenPictureGetsNoAnswer) {
    struct Case {
        const char* name;
        std::string output;
        int exit;
    };
    // The last two cases exit with 0, as an accepted dialog does, so the path itself has to be
    // checked and not just the exit code.
    const std::vector<Case> cases = {{"cancelled", "", 1},
                                     {"a path that is no file", dir.path() + "/none.png\n", 0},
                                     {"a relative path", "foto.png\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by the previous case would make settle() stop waiting before this case's
        // dialog has run.
        std::filesystem::remove(bin.path() + "/zenity.args");
        zenity.answer(c.output, c.exit);
        ASSERT_TRUE(android.callStatic(kPlugin, "takeImage", {std::string("Foto")}));
        settle();
        EXPECT_TRUE(answers.empty());
    }
}

TEST_F(DesktopAndroidTest, DialogButtonsAnswerPositiveOrNegative) {
    // 0 is the OK button and 1 is Cancel; 5 is zenity's timeout and counts as a refusal too.
    for (int exit : {0, 1, 5}) {
        SCOPED_TRACE(exit);
        // Otherwise answered(1) would be satisfied by the answer of the previous round.
        answers.clear();
        zenity.answer("", exit);
        ASSERT_TRUE(android.callStatic(
            kPlugin, "setDialog",
            {std::string("Título"), std::string("<b>Apagar</b> tudo?"), std::string("Sim"), std::string("Não")}));
        ASSERT_TRUE(answered(1));
        EXPECT_EQ(answers[0].first, "DialogButtonCallback");
        EXPECT_EQ(answers[0].second, exit == 0 ? "positive" : "negative");
    }
    const auto args = zenity.args();
    EXPECT_TRUE(has(args, "--question"));
    EXPECT_TRUE(has(args, "--no-markup")) << "the message is shown as it is written";
    EXPECT_TRUE(has(args, "--text=<b>Apagar</b> tudo?"));
    EXPECT_TRUE(has(args, "--ok-label=Sim"));
    EXPECT_TRUE(has(args, "--cancel-label=Não"));
}

TEST_F(DesktopAndroidTest, DatesAndTimesComeBackInTheFormsTheBridgeParses) {
    zenity.answer("2025-03-01\n");
    ASSERT_TRUE(android.callStatic(kPlugin, "pickDate", {}));
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(answers.back(), std::make_pair(std::string("PickDateCallback"), std::string("2025-03-01")));

    zenity.answer("07:05\n");
    ASSERT_TRUE(android.callStatic(kPlugin, "pickTime", {}));
    // The date's answer is still in the list, so the time is the second one.
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(answers.back(), std::make_pair(std::string("PickTimeCallback"), std::string("7:5")));
}

TEST(DesktopPickerTime, TypedTimesAreCheckedAndNormalised) {
    // Hours go up to 23 and minutes up to 59, in exactly two parts of one or two digits. Blanks
    // around the time are dropped and so are leading zeros: " 0:00\n" gives "0:0". Everything else
    // gives nullopt.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"7:5", "7:5"},          {"07:05", "7:5"},        {"23:59", "23:59"},      {" 0:00\n", "0:0"},
        {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"7", std::nullopt},     {"7:5:3", std::nullopt},
        {"a:b", std::nullopt},   {"", std::nullopt},      {"123:4", std::nullopt},
    };
    for (auto& [typed, expected] : cases) EXPECT_EQ(DesktopPicker::normaliseTime(typed), expected) << typed;
}

TEST(DesktopPickerPatterns, ExtensionsBecomeFilePatterns) {
    EXPECT_EQ(DesktopPicker::patternsFor("mp3"), (std::vector<std::string>{"*.mp3", "*.MP3"}));
    EXPECT_EQ(DesktopPicker::patternsFor(".MP3"), (std::vector<std::string>{"*.mp3", "*.MP3"}));
    // A space separates patterns in a file filter, so "mp3 *" would let every file through; such
    // an extension gives no pattern at all.
    EXPECT_TRUE(DesktopPicker::patternsFor("mp3 *").empty());
    EXPECT_TRUE(DesktopPicker::patternsFor("../x").empty());
    EXPECT_TRUE(DesktopPicker::patternsFor("").empty());
}

TEST_F(DesktopAndroidTest, FilePickerAnswersAPathOrNothing) {
    const std::string song = dir.path() + "/canção.mp3";
    std::ofstream(song) << "mp3";
    // The size tells whether the callback ran and the optional tells what it brought. Unlike
    // takeImage, a cancelled pickFile does call back, with nullopt.
    std::vector<std::optional<std::string>> got;
    zenity.answer(song + "\n");
    picker.pickFile("mp3", [&](std::optional<std::string> p) { got.push_back(p); });
    ASSERT_TRUE(waitFor([&] { return got.size() == 1; }, 10, [&] { queue.drain(); }));
    EXPECT_EQ(got[0], song);
    EXPECT_TRUE(has(zenity.args(), "--file-filter=*.mp3 *.MP3"));

    zenity.answer("", 1);
    picker.pickFile("mp3", [&](std::optional<std::string> p) { got.push_back(p); });
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }, 10, [&] { queue.drain(); }));
    EXPECT_EQ(got[1], std::nullopt);
}

TEST_F(DesktopAndroidTest, WithoutZenityThereIsNoPickerAndTheLogSaysSo) {
    TempDir empty;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", empty.path().c_str(), 1);
    // PATH points to an empty directory only while the picker is built, so zenity is looked up in
    // the constructor; later calls use that result.
    DesktopPicker none(processes, queue, log);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(none.available());
    std::vector<std::optional<std::string>> got;
    none.pickFile("mp3", [&](std::optional<std::string> p) { got.push_back(p); });
    // Even without a dialog the callback waits for the queue and does not run inside pickFile, so
    // callers see the same order in both cases.
    EXPECT_TRUE(got.empty());
    queue.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::nullopt);
    EXPECT_TRUE(log.contains("zenity is not installed"));
}

TEST_F(DesktopAndroidTest, SharingCopiesAndSaysSo) {
    // The first argument is the title, which goes into the note; the second is the text, which
    // goes to the clipboard.
    ASSERT_TRUE(android.callStatic(kPlugin, "shareText", {std::string("Quorane"), std::string("Baixe o app")}));
    ASSERT_EQ(notes.size(), 1u);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {  // another test of this process opened the video subsystem
        EXPECT_EQ(notes[0], std::make_pair(std::string("Texto copiado"), std::string("Quorane")));
        char* copied = SDL_GetClipboardText();
        EXPECT_STREQ(copied, "Baixe o app");
        // SDL hands out a copy of the clipboard text that the caller has to free.
        SDL_free(copied);
    } else {
        // No window system: no clipboard; the note and the log say the text was not copied.
        EXPECT_EQ(notes[0], std::make_pair(std::string("Não foi possível copiar o texto"), std::string("Quorane")));
        EXPECT_TRUE(log.contains("no clipboard")) << "no window system: no clipboard, and the log says so";
    }
    // For the remaining calls only their acceptance is checked, not their effect.
    EXPECT_TRUE(android.callStatic(kPlugin, "shareLink", {std::string("t"), std::string("https://x")}));
    EXPECT_TRUE(android.callStatic(kPlugin, "shareImage", {std::string("t"), std::string("/a.png")}));
    EXPECT_TRUE(android.callStatic(kPlugin, "shareMultiple", {std::string("t"), std::string("x"), std::string("/a")}));
    EXPECT_TRUE(android.callStatic(kPlugin, "showToast", {std::string("Olá"), std::int32_t(1)}));
}

TEST_F(DesktopAndroidTest, MusicServicePlaysTheBytesAndFollowsFocus) {
    auto clip = audio.builtinClip("tone");
    ASSERT_TRUE(clip);
    const platform::Bytes bytes = pcm16(audio.samples(clip));

    auto intent = android.construct("android.content.Intent", {std::string("com.example.MusicService")});
    ASSERT_TRUE(intent);
    // The bytes have to be on the intent before the service is constructed. That loads the music
    // but leaves it silent until resumeMusic.
    ASSERT_TRUE((*intent)->call("putExtra", {std::string("audioData"), bytes}));
    auto service = android.construct("com.example.MusicService", {});
    ASSERT_TRUE(service);
    EXPECT_TRUE(android.musicLoaded());
    EXPECT_FALSE(android.musicPlaying());
    ASSERT_TRUE((*service)->call("resumeMusic", {}));
    EXPECT_TRUE(android.musicPlaying());

    // The window loses focus and gets it back.
    android.setFocus(false);
    EXPECT_FALSE(android.musicPlaying());
    android.setFocus(true);
    EXPECT_TRUE(android.musicPlaying());

    // Paused by the app: getting focus back does not start it.
    ASSERT_TRUE((*service)->call("pauseMusic", {}));
    android.setFocus(false);
    android.setFocus(true);
    // A pause by the app is remembered apart from one caused by lost focus; only the latter is
    // undone when focus returns.
    EXPECT_FALSE(android.musicPlaying());
    ASSERT_TRUE((*service)->call("resumeMusic", {}));
    EXPECT_TRUE(android.musicPlaying());

    // It loops: still playing after the half-second sound is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(android.musicPlaying());

    ASSERT_TRUE((*service)->call("stopSelf", {}));
    EXPECT_FALSE(android.musicPlaying());
    EXPECT_FALSE(android.musicLoaded());
    auto bad = (*service)->call("dance", {});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "java.lang.NoSuchMethodError: dance");
}

// The calls the app's music component makes, in its order, reach the service and play.
TEST_F(DesktopAndroidTest, TheServiceStartsThroughTheActivityWithTheIntentsBytes) {
    // Unlike the test above, the intent is built with the activity as its first argument and
    // handed to startService, and the bytes come from the app's own toPcm16.
    auto clip = audio.builtinClip("tone");
    ASSERT_TRUE(clip);
    auto activity = android.currentActivity();
    ASSERT_TRUE(activity);
    auto intent = android.construct("android.content.Intent", {activity->get(), std::string("com.example.MusicService")});
    ASSERT_TRUE(intent);
    ASSERT_TRUE((*intent)->call("putExtra", {std::string("audioData"), MusicPlayer::toPcm16(audio.samples(clip))}));
    ASSERT_TRUE((*activity)->call("startService", {intent->get()}));
    // Anything but an intent is refused, and the music started just before must survive the
    // refusal, as the calls below show.
    EXPECT_FALSE((*activity)->call("startService", {std::string("not an intent")}));
    auto service = android.construct("com.example.MusicService", {});
    ASSERT_TRUE(service);
    ASSERT_TRUE((*service)->call("resumeMusic", {}));
    EXPECT_TRUE(android.musicPlaying());
    ASSERT_TRUE((*service)->call("stopSelf", {}));
    EXPECT_FALSE(android.musicPlaying());
}

}  // namespace
}  // namespace quorane::backend
#endif
