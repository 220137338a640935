// The window's own file chooser: what a folder lists, moving between folders, and what a tap answers.
#if defined(QUORANE_HAS_DESKTOP)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "backends/desktop/picker_desktop.h"
#include "backends/desktop/picker_inapp.h"
#include "backends/desktop/system_desktop.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

namespace fs = std::filesystem;
using testing_desktop::CapturingLog;
using testing_desktop::TempDir;

// The stream is a temporary, so the byte is written and the file closed before this returns. The
// parent folder must already exist: a failed open raises nothing here, and the file would simply
// be absent.
void touchFile(const fs::path& p) {
    std::ofstream(p) << "x";
}

// Keeps the listing's own order and includes the ".." row, so comparing the result checks the
// sorting and the way up as well as the names.
std::vector<std::string> names(const FolderListing& l) {
    std::vector<std::string> out;
    for (const PickerEntry& e : l.entries()) out.push_back(e.name);
    return out;
}

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // A null value removes the variable instead of setting it, which lets a test run as if HOME
    // did not exist.
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copied into a string before the change, because the pointer from getenv may no longer
        // hold the old value once setenv or unsetenv has run.
        if (const char* v = std::getenv(name)) saved_ = v;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back what the constructor found. Objects on the same variable must end in reverse order
    // of their making, as block scopes ensure, or an older value would be put back too early.
    ~EnvVar() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the tests pass string literals.
    const char* name_;
    // Empty means the variable was not set at all, which is restored by unsetting it and not by
    // setting an empty string.
    std::optional<std::string> saved_;
};

// A folder of songs and other things:
//   Alfa/  beta/  Ébano/  pasta.mp3/  .oculta/   A.MP3  b.mp3  c.Mp3  .secreta.mp3  nota.txt  mp3  x.mp3.txt
class FolderTree : public ::testing::Test {
protected:
    // Builds the tree afresh for each test, so a test may add, remove or lock entries without
    // touching another's rows. Row numbers in the tests follow from these names: 0 is "..", 1 to 4
    // the visible folders, 5 to 7 the mp3 files.
    void SetUp() override {
        root = dir.path();
        for (const char* d : {"beta", "Alfa", "Ébano", "pasta.mp3", ".oculta"}) fs::create_directory(root / d);
        for (const char* f : {"b.mp3", "A.MP3", "c.Mp3", ".secreta.mp3", "nota.txt", "mp3", "x.mp3.txt"})
            touchFile(root / f);
        touchFile(root / "Alfa" / "hino.mp3");
    }
    TempDir dir;
    fs::path root;
};

TEST_F(FolderTree, ListsFoldersFirstThenTheMatchingFilesByNameWithoutHiddenOnes) {
    // The type may be given with or without its dot and in either case; all three spellings must
    // list the same rows.
    for (const char* ext : {"mp3", ".MP3", "Mp3"}) {
        FolderListing l({ext});
        l.open(root.string());
        // "Ébano" stands between "beta" and "pasta.mp3", where plain byte order would put it last
        // of the folders, since its first byte is above every ASCII letter. The file called just
        // "mp3" has no extension and "x.mp3.txt" has another one, so neither is listed.
        EXPECT_EQ(names(l), (std::vector<std::string>{"..", "Alfa", "beta", "Ébano", "pasta.mp3", "A.MP3", "b.mp3",
                                                      "c.Mp3"}))
            << ext;
        EXPECT_FALSE(l.unreadable());
    }
    FolderListing l({"mp3"});
    l.open(root.string());
    const auto& e = l.entries();
    EXPECT_EQ(e[0].kind, PickerEntry::Kind::Up);
    EXPECT_EQ(e[0].path, root.parent_path().string());
    EXPECT_EQ(e[4].kind, PickerEntry::Kind::Folder) << "a folder whose name ends in .mp3 is still a folder";
    EXPECT_EQ(e[5].kind, PickerEntry::Kind::File);
    EXPECT_EQ(e[5].path, (root / "A.MP3").string());

    // The type filters files only: with no picture in the tree the folders still show, so the user
    // can go on looking elsewhere.
    FolderListing pictures({"png", "jpg", "jpeg"});
    pictures.open(root.string());
    EXPECT_EQ(names(pictures), (std::vector<std::string>{"..", "Alfa", "beta", "Ébano", "pasta.mp3"}));
    FolderListing any;
    // The trailing slash is dropped from the stored folder, so paths compare equal however the
    // folder was given.
    any.open(root.string() + "/");
    EXPECT_EQ(any.folder(), root.string());
    // One way up, four visible folders, and six of the seven files, ".secreta.mp3" being hidden.
    EXPECT_EQ(any.entries().size(), 1u + 4u + 6u) << "no type: every visible file";
}

TEST_F(FolderTree, FoldersOpenAndTheWayUpGoesBackTheWayItCame) {
    fs::create_directory(root / "longe");
    touchFile(root / "longe" / "salmo.mp3");
    fs::create_directory_symlink(root / "longe", root / "Alfa" / "atalho");
    fs::create_symlink(root / "sumiu", root / "Alfa" / "quebrado");  // a link to nothing is not listed
    fs::create_symlink(root / "b.mp3", root / "Alfa" / "ligado.mp3");

    FolderListing l({"mp3"});
    l.open(root.string());
    // Choosing a folder opens it and returns nothing; only a file returns a path. The rows are
    // then those of the new folder, so the next index counts in that one.
    EXPECT_EQ(l.choose(1), std::nullopt);  // "Alfa"
    EXPECT_EQ(l.folder(), (root / "Alfa").string());
    EXPECT_EQ(names(l), (std::vector<std::string>{"..", "atalho", "hino.mp3", "ligado.mp3"}));
    EXPECT_EQ(l.choose(1), std::nullopt);  // the link to "longe"
    EXPECT_EQ(l.folder(), (root / "Alfa" / "atalho").string());
    EXPECT_EQ(names(l), (std::vector<std::string>{"..", "salmo.mp3"}));
    EXPECT_EQ(l.choose(1), (root / "Alfa" / "atalho" / "salmo.mp3").string());
    EXPECT_EQ(l.choose(0), std::nullopt);
    // Going up takes the last name off the path as it was walked. Resolving the link first would
    // give the tree's root, the real parent of "longe", instead of "Alfa".
    EXPECT_EQ(l.folder(), (root / "Alfa").string()) << "back through the link, not to where it points";
    l.up();
    EXPECT_EQ(l.folder(), root.string());
    // An index past the last row is answered with nothing.
    EXPECT_EQ(l.choose(99), std::nullopt);

    l.open("/");
    EXPECT_EQ(l.folder(), "/");
    ASSERT_FALSE(l.entries().empty());
    EXPECT_NE(l.entries()[0].kind, PickerEntry::Kind::Up) << "nothing above the root";
    // The root already ends in a slash, so joining must not add a second: "/" and "tmp" give
    // "/tmp", not "//tmp".
    for (const PickerEntry& e : l.entries()) EXPECT_EQ(e.path, "/" + e.name);
}

TEST_F(FolderTree, AFolderThatCannotBeReadShowsNothingButTheWayUp) {
    FolderListing l({"mp3"});
    l.open(root.string());
    // Removed after open(), so row 2 still names "beta" although the folder is no longer on the
    // disk when it is chosen.
    fs::remove_all(root / "beta");  // gone between the listing and the tap
    EXPECT_EQ(l.choose(2), std::nullopt);
    EXPECT_TRUE(l.unreadable());
    EXPECT_EQ(names(l), (std::vector<std::string>{".."}));
    l.choose(0);
    EXPECT_FALSE(l.unreadable());

    fs::create_directory(root / "trancada");
    touchFile(root / "trancada" / "x.mp3");
    chmod((root / "trancada").c_str(), 0);
    // The superuser reads a folder whatever its mode, so the checks below run only where the lock
    // has an effect.
    const bool enforced = access((root / "trancada").c_str(), R_OK) != 0;  // not for root
    l.open((root / "trancada").string());
    // Unlocked before any check, so the folder can be read and removed again even if one fails.
    // The listing was made while it was locked and keeps that result.
    chmod((root / "trancada").c_str(), 0700);
    if (enforced) {
        EXPECT_TRUE(l.unreadable());
        EXPECT_EQ(names(l), (std::vector<std::string>{".."}));
    }

    // A file that went away answers nothing, and the folder is listed again.
    l.open(root.string());
    fs::remove(root / "b.mp3");
    // With "beta" gone and "trancada" added, the rows are "..", "Alfa", "Ébano", "pasta.mp3",
    // "trancada", "A.MP3", "b.mp3", so 6 is the removed file.
    EXPECT_EQ(l.choose(6), std::nullopt);
    EXPECT_EQ(names(l), (std::vector<std::string>{"..", "Alfa", "Ébano", "pasta.mp3", "trancada", "A.MP3", "c.Mp3"}));
}

TEST(FolderListingStart, StartsInMusicElseHomeElseTheRoot) {
    TempDir home;
    // Points at a folder that is never made, so the music folder set up on the machine running the
    // test cannot change the result.
    EnvVar config("XDG_CONFIG_HOME", (home.path() + "/.config").c_str());
    {
        EnvVar h("HOME", home.path().c_str());
        EXPECT_EQ(FolderListing::startFolder(), home.path());
        fs::create_directory(fs::path(home.path()) / "Music");
        EXPECT_EQ(FolderListing::startFolder(), home.path() + "/Music");
    }
    {
        // HOME is set but names a folder that does not exist, which counts the same as having no
        // home.
        EnvVar h("HOME", (home.path() + "/nada").c_str());
        EXPECT_EQ(FolderListing::startFolder(), "/");
    }
    EnvVar h("HOME", nullptr);
    EXPECT_EQ(FolderListing::startFolder(), "/");
}

TEST(FolderListingStart, FollowsTheDesktopsNameForTheMusicFolder) {
    TempDir home;
    EnvVar h("HOME", home.path().c_str());
    EnvVar config("XDG_CONFIG_HOME", (home.path() + "/.config").c_str());
    fs::create_directories(fs::path(home.path()) / ".config");
    fs::create_directory(fs::path(home.path()) / "Música");
    // The comment line has to be passed over, and $HOME inside the quotes stands for the value set
    // above.
    std::ofstream(home.path() + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                            << "XDG_MUSIC_DIR=\"$HOME/Música\"\n";
    EXPECT_EQ(FolderListing::startFolder(), home.path() + "/Música");
}

// ---- The chooser -------------------------------------------------------------------------------------

class Chooser : public FolderTree {
protected:
    // An empty folder here means the test tree's root, not the chooser's usual start folder. Each
    // answer is appended, a cancel as an empty one, so tests can check both how many came and in
    // what order.
    void open(const std::string& folder = "") {
        picker.open("Escolha um arquivo", {"mp3"}, [this](std::optional<std::string> a) { answers.push_back(a); },
                    folder.empty() ? root.string() : folder);
    }
    // Press and release fall on the same point, the middle of the box, so this counts as a tap and
    // not a drag. Take the box afresh for each tap, since opening a folder or scrolling changes
    // what lies where.
    void tap(const Rect& r) {
        picker.touch(TouchPhase::Began, r.x + r.w / 2, r.y + r.h / 2);
        picker.touch(TouchPhase::Ended, r.x + r.w / 2, r.y + r.h / 2);
    }
    // Every text shown, depth first.
    static void texts(const Element& e, std::vector<std::string>& out) {
        if (e.hasText()) out.push_back(e.text());
        for (const auto& c : e.children) texts(*c, out);
    }
    // Walks the tree again on each call, so it sees the chooser as it is now. The whole text must
    // match, not a part of it.
    bool shows(const std::string& text) {
        std::vector<std::string> all;
        texts(picker.tree(), all);
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Declared before the picker, which is built on it: members are made in this order and
    // destroyed in the reverse.
    MainQueue queue;
    InAppPicker picker{queue};
    std::vector<std::optional<std::string>> answers;
};

TEST_F(Chooser, TappingAFolderOpensItAndTappingAFileAnswersItsPathOnTheMainQueue) {
    open();
    ASSERT_TRUE(picker.isOpen());
    EXPECT_TRUE(shows("Escolha um arquivo"));
    EXPECT_TRUE(shows("Cancelar"));
    EXPECT_TRUE(shows("Ébano"));
    tap(picker.rowBox(1));  // "Alfa"
    EXPECT_EQ(picker.listing().folder(), (root / "Alfa").string());
    EXPECT_TRUE(shows("hino.mp3"));
    // Row 1 again, but now in "Alfa", where it is "hino.mp3".
    tap(picker.rowBox(1));
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(answers.empty()) << "the answer waits for the main thread's queue";
    queue.drain();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{(root / "Alfa" / "hino.mp3").string()}));
    EXPECT_FALSE(shows("hino.mp3")) << "a closed chooser draws nothing";
}

TEST_F(Chooser, CancelAndEscapeAnswerNothingAndASecondRequestIsRefused) {
    open();
    tap(InAppPicker::cancelBox());
    open();
    // The refusal comes as an empty answer too, so this callback records a word in its place to
    // tell it from the two cancels.
    picker.open("outro", {"mp3"}, [this](std::optional<std::string> a) { answers.push_back(a ? *a : "refused"); });
    EXPECT_TRUE(picker.isOpen());
    picker.cancel();  // Escape
    queue.drain();
    // The answers come out in the order they were given: the tapped cancel, the refusal while the
    // second chooser was open, then Escape.
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, "refused", std::nullopt}));
    // A release elsewhere than the press taps nothing.
    open();
    const Rect a = picker.rowBox(5), c = InAppPicker::cancelBox();
    picker.touch(TouchPhase::Began, a.x + 10, a.y + 10);
    // Pressed on "A.MP3" and released on the cancel button: neither the row nor the button may
    // act, as a tap needs both ends on the same thing.
    picker.touch(TouchPhase::Ended, c.x + 10, c.y + 10);
    picker.touch(TouchPhase::Ended, a.x + 10, a.y + 10);  // a release without a press
    EXPECT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.listing().folder(), root.string());
}

TEST_F(Chooser, TheUnreadableLineIsShownAndTapsNothing) {
    open((root / "sumiu").string());
    EXPECT_TRUE(picker.listing().unreadable());
    EXPECT_TRUE(shows("Pasta sem acesso"));
    // The only entry is the way up, so row 1, just below it, has nothing to choose.
    tap(picker.rowBox(1));
    EXPECT_TRUE(picker.isOpen());
    tap(picker.rowBox(0));
    EXPECT_EQ(picker.listing().folder(), root.string());
    EXPECT_FALSE(shows("Pasta sem acesso"));
}

TEST_F(Chooser, DragAndWheelScrollWithinTheListAndADragTapsNothing) {
    // The numbers run from 100 to 139, all of three digits, so order by name is also order by
    // number and "faixa139.mp3" is last.
    for (int i = 0; i < 40; ++i) touchFile(root / ("faixa" + std::to_string(100 + i) + ".mp3"));
    open();
    ASSERT_GT(picker.maxScroll(), 0.f);
    picker.wheel(-500);
    EXPECT_EQ(picker.scroll(), 0.f);
    picker.wheel(300);
    EXPECT_EQ(picker.scroll(), 300.f);
    picker.wheel(1e6f);
    EXPECT_EQ(picker.scroll(), picker.maxScroll());

    // Back to the top, so that row 6 is in view and the drag starts from a scroll of 0.
    picker.wheel(-1e6f);
    const Rect r = picker.rowBox(6);
    const float x = r.x + 20, y = r.y + 20;
    picker.touch(TouchPhase::Began, x, y);
    picker.touch(TouchPhase::Moved, x, y - 100);
    picker.touch(TouchPhase::Moved, x, y - 250);
    picker.touch(TouchPhase::Ended, x, y - 250);
    // The list follows the finger exactly: 100 up and then 150 more make 250, with nothing lost to
    // the distance that tells a drag from a tap.
    EXPECT_EQ(picker.scroll(), 250.f);
    EXPECT_TRUE(picker.isOpen()) << "a drag is no tap";
    EXPECT_TRUE(answers.empty());
    picker.wheel(1e6f);
    tap(picker.rowBox(picker.listing().entries().size() - 1));  // the last row, scrolled into view
    queue.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (root / "faixa139.mp3").string());
}

TEST_F(Chooser, WithoutZenityTheDesktopPickerOpensItOnceAWindowShowsIt) {
    ProcessRunner processes;
    CapturingLog log;
    EnvVar no("QUORANE_NO_ZENITY", "1");
    // The chooser falls back to the home folder, so this makes it start in the test tree, whose
    // rows are known.
    EnvVar home("HOME", root.c_str());
    DesktopPicker desktop(processes, queue, log);
    EXPECT_FALSE(desktop.available());
    auto keep = [this](std::optional<std::string> a) { answers.push_back(a); };

    desktop.pickFile("mp3", keep);  // no window: nothing to choose with
    queue.drain();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_FALSE(desktop.inApp().isOpen());

    desktop.inApp().attach(true);
    desktop.pickPicture("", keep);
    ASSERT_TRUE(desktop.inApp().isOpen());
    EXPECT_EQ(desktop.inApp().listing().folder(), root.string()) << "no Music folder: home";
    // The way up and the four visible folders.
    EXPECT_EQ(desktop.inApp().listing().entries().size(), 5u) << "folders only: no pictures here";
    // This cancel's empty answer stays in the queue until the drain below, which is why two empty
    // answers stand before the path.
    desktop.inApp().cancel();
    desktop.pickFile("mp3", keep);
    ASSERT_TRUE(desktop.inApp().isOpen());
    const Rect r = desktop.inApp().rowBox(5);  // "A.MP3"
    desktop.inApp().touch(TouchPhase::Began, r.x + 5, r.y + 5);
    desktop.inApp().touch(TouchPhase::Ended, r.x + 5, r.y + 5);
    queue.drain();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, (root / "A.MP3").string()}));
    EXPECT_TRUE(log.contains("app's own chooser"));

    TempDir bin;
    testing_desktop::FakeZenity zenity{bin.path()};
    // QUORANE_NO_ZENITY is still set here, yet a path handed to the constructor is used all the
    // same.
    DesktopPicker given(processes, queue, log, zenity.path());
    EXPECT_TRUE(given.available()) << "the override only stops the search for zenity";
}

TEST(SaveWithoutDialog, GoesIntoTheDocumentsFolderUnderAFreeName) {
    TempDir home;
    EnvVar config("XDG_CONFIG_HOME", (home.path() + "/.config").c_str());
    EnvVar h("HOME", home.path().c_str());
    // No documents folder: the home folder.
    EXPECT_EQ(DesktopPicker::savePathWithoutDialog("b.zip"), home.path() + "/b.zip");
    // The desktop's name for it, and a name already taken.
    fs::create_directories(home.path() + "/.config");
    std::ofstream(home.path() + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
    fs::create_directory(home.path() + "/Documentos");
    touchFile(home.path() + "/Documentos/b.zip");
    // The number goes before the extension, so the file keeps its type.
    EXPECT_EQ(DesktopPicker::savePathWithoutDialog("b.zip"), home.path() + "/Documentos/b (2).zip");
    // Only a name: a path given as the name cannot lead elsewhere.
    EXPECT_EQ(DesktopPicker::savePathWithoutDialog("../../x.zip"), home.path() + "/Documentos/x.zip");
}

}  // namespace
}  // namespace quorane::backend
#endif
