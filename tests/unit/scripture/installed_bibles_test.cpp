// The installed Bibles: a new install keeps the one in use before aside, a switch moves files without losing
// any, removal takes away only the one named, and names that could lead elsewhere are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backends/common/posix_files.h"
#include "scripture/bible_import.h"
#include "scripture/installed_bibles.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

// Every book gets its usual number of chapters, and each chapter one text made of the title and
// the book number: book 3 of "Outra Versão" reads "Outra Versão 3" throughout. Book numbers start
// at 1 while the array starts at 0, hence the n - 1.
bible::ImportedBible smallBible(const std::string& title, const std::string& language) {
    bible::ImportedBible b;
    b.title = title;
    b.language = language;
    for (int n = 1; n <= bible::kBookCount; ++n)
        for (int c = 0; c < bible::usualChapterCount(n); ++c) b.books[n - 1].chapters.push_back({title + " " + std::to_string(n)});
    return b;
}

// A star marks the Bible in use, and the list's order is kept, so one comparison checks the
// titles, which one is in use and how they are sorted.
std::vector<std::string> titles(const std::vector<bible::InstalledBible>& list) {
    std::vector<std::string> out;
    for (const auto& b : list) out.push_back((b.inUse ? "*" : "") + b.title);
    return out;
}

class InstalledBibles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("quorane-installed-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears what an earlier run with the same process id may have left. The folder is
        // not created again, so a test starts with no folder at all.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    backend::PosixFiles files_{""};
};

TEST_F(InstalledBibles, InstallSwitchAndRemoveKeepEveryOtherBible) {
    const std::string dir = dir_.string();
    // Listing a folder that does not exist yet gives an empty list, not a failure.
    EXPECT_TRUE(bible::listInstalled(files_, dir).empty());
    ASSERT_TRUE(bible::install(files_, smallBible("Almeida 1819 (Bíblia Livre)", "pt"), dir));
    ASSERT_TRUE(bible::install(files_, smallBible("Outra Versão", "pt"), dir));
    EXPECT_EQ(titles(bible::listInstalled(files_, dir)),
              (std::vector<std::string>{"*Outra Versão", "Almeida 1819 (Bíblia Livre)"}));
    // The second install moved the first Bible here, under a name derived from its title.
    EXPECT_TRUE(fs::exists(dir_ / "Biblias/almeida-1819-biblia-livre.xml"));

    // Installing the same Bible again replaces its kept copy instead of listing it twice.
    ASSERT_TRUE(bible::install(files_, smallBible("Almeida 1819 (Bíblia Livre)", "pt"), dir));
    EXPECT_EQ(titles(bible::listInstalled(files_, dir)),
              (std::vector<std::string>{"*Almeida 1819 (Bíblia Livre)", "Outra Versão"}));

    // A kept Bible is chosen by its file name without the extension, not by its title. The one in
    // use until now takes its place among the kept ones.
    ASSERT_TRUE(bible::useKept(files_, dir, "outra-versao"));
    EXPECT_EQ(titles(bible::listInstalled(files_, dir)),
              (std::vector<std::string>{"*Outra Versão", "Almeida 1819 (Bíblia Livre)"}));

    // The built-in Bible in use: both stay installed.
    auto aside = bible::putAside(files_, dir);
    // The result is empty when it fails, so it is checked before it is read.
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, "outra-versao");
    // This file is the place of the installed Bible in use; once it is gone, no entry of the list
    // below carries a star.
    EXPECT_FALSE(fs::exists(dir_ / "text/bible.xml"));
    EXPECT_EQ(titles(bible::listInstalled(files_, dir)),
              (std::vector<std::string>{"Almeida 1819 (Bíblia Livre)", "Outra Versão"}));

    ASSERT_TRUE(bible::removeBible(files_, dir, "outra-versao"));
    EXPECT_EQ(titles(bible::listInstalled(files_, dir)), (std::vector<std::string>{"Almeida 1819 (Bíblia Livre)"}));
    ASSERT_TRUE(bible::useKept(files_, dir, "almeida-1819-biblia-livre"));
    // The Bible in use is removed through a reserved id, since it is not among the kept files at
    // that moment.
    ASSERT_TRUE(bible::removeBible(files_, dir, bible::kInUseId));
    EXPECT_TRUE(bible::listInstalled(files_, dir).empty());
}

TEST_F(InstalledBibles, NamesThatCouldLeadElsewhereAreRefused) {
    const std::string dir = dir_.string();
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside/keep.xml") << "<bible/>";
    // The ids try a step up the tree, an absolute path, an empty name, a capital letter and a dot.
    // Both calls must refuse each of them, and the file outside must still exist afterwards.
    for (const char* id : {"../outside/keep", "/etc/passwd", "", "Almeida", "a.b"}) {
        EXPECT_FALSE(bible::useKept(files_, dir, id)) << id;
        EXPECT_FALSE(bible::removeBible(files_, dir, id)) << id;
    }
    EXPECT_TRUE(fs::exists(dir_ / "outside/keep.xml"));
    struct Case {
        const char* title;
        const char* name;
    };
    // Letters become lower case and lose their accents, and other characters turn into single
    // hyphens with none at either end: " (" becomes one hyphen and the closing parenthesis
    // disappears. A title that leaves nothing usable becomes "biblia", so two such titles share
    // one name.
    const Case cases[] = {{"Almeida 1819 (Bíblia Livre)", "almeida-1819-biblia-livre"},
                          {"Reina-Valera 1909", "reina-valera-1909"},
                          {"../../x", "x"},
                          {"", "biblia"},
                          {"中文", "biblia"}};
    for (const Case& c : cases) {
        EXPECT_EQ(bible::keptName(c.title), c.name) << c.title;
        EXPECT_TRUE(bible::validKeptName(bible::keptName(c.title))) << c.title;
    }
}

}  // namespace
}  // namespace quorane
