// Bibles from USFM books, zips and folders, converted from the shared test Bible in the test; the bounds on
// what a source may make the converter hold; entity references.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>

#include "backends/common/lib_archives.h"
#include "backends/common/posix_files.h"
#include "backends/web/zip_archives.h"
#include "scripture/bible_import.h"
#include "scripture/bible_sources.h"
#include "scripture_support.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

// The real file system, as the app's file layer serves it.
backend::LibArchives& diskArchives() {
    // Built at the first call and kept until the program ends, so the address that everyArchives()
    // hands out stays valid in whichever test uses it.
    static backend::LibArchives archives;
    return archives;
}

// The zips as libarchive reads them and as the page's own reader does: a source reads the same through both.
std::vector<platform::Archives*> everyArchives() {
    // Static for the same reason: the vector is made anew at each call, but the pointers in it
    // lead to objects that outlive it. The page's reader is given a function that makes its
    // SHA-256 rather than a finished one.
    static backend::ZipArchives page([] { return backend::LibArchives().sha256(); });
    return {&diskArchives(), &page};
}

backend::PosixFiles& diskFiles() {
    static backend::PosixFiles files("");
    return files;
}

// In Bible order, book numbers counted from 1, so a book's code stands at book - 1: book 43 is
// kUsfmCodes[42], "JHN". The writers below index both this table and ImportedBible::books that
// way, so an entry out of place would put one book's verses under another's name.
const char* kUsfmCodes[66] = {"GEN", "EXO", "LEV", "NUM", "DEU", "JOS", "JDG", "RUT", "1SA", "2SA", "1KI", "2KI",
                              "1CH", "2CH", "EZR", "NEH", "EST", "JOB", "PSA", "PRO", "ECC", "SNG", "ISA", "JER",
                              "LAM", "EZK", "DAN", "HOS", "JOL", "AMO", "OBA", "JON", "MIC", "NAM", "HAB", "ZEP",
                              "HAG", "ZEC", "MAL", "MAT", "MRK", "LUK", "JHN", "ACT", "ROM", "1CO", "2CO", "GAL",
                              "EPH", "PHP", "COL", "1TH", "2TH", "1TI", "2TI", "TIT", "PHM", "HEB", "JAS", "1PE",
                              "2PE", "1JN", "2JN", "3JN", "JUD", "REV"};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shared test Bible, read once.
const bible::ImportedBible& sharedBible() {
    // A failed read throws out of the initialiser: the test that asked fails with the reader's
    // message, and the static stays unset, so the next call tries again. Callers share this one
    // object, so a test that needs other fields copies it first.
    static const bible::ImportedBible b = [] {
        auto text = bible::readTextFile(diskFiles(), QUORANE_SHARED "/bibles/por-almeida-1819.zefania.xml");
        if (!text) throw std::runtime_error(text.error());
        auto read = bible::read(testing::xml(), std::move(*text));
        if (!read) throw std::runtime_error(read.error());
        return std::move(*read);
    }();
    return b;
}

// One USFM book of a Bible, with the furniture real files carry around the verses: headings, footnotes,
// word attributes, poetry paragraphs.
std::string usfmBook(const bible::ImportedBible& b, int book) {
    // Everything before the first \c is heading matter. "Livro" must not turn up in any verse, or
    // the comparison with the shared Bible fails.
    std::string s = std::string("\\id ") + kUsfmCodes[book - 1] + " test\n\\h Livro\n\\toc1 Livro\n\\mt1 Livro\n";
    const auto& chapters = b.books[book - 1].chapters;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        s += "\\c " + std::to_string(c + 1) + "\n\\s1 Um título\n\\p\n";
        for (std::size_t v = 0; v < chapters[c].size(); ++v) {
            // A verse the Bible does not have is left out, but the count goes on: with verse 3
            // absent, \v 4 follows \v 2, and the reader has to keep the gap.
            if (!chapters[c][v]) continue;
            const std::string& text = *chapters[c][v];
            s += "\\v " + std::to_string(v + 1) + " ";
            // The first word as a marked word with attributes, a footnote after it.
            const auto space = text.find(' ');
            // Verses 1, 4, 7 and so on, when they have more than one word. "No princípio criou" is
            // written as \w No|strong="H1"\w*, then the footnote, then " princípio criou": the
            // space cut out at the split comes back after \f*, so the reader must arrive at the
            // very same text.
            if (space != std::string::npos && v % 3 == 0)
                s += "\\w " + text.substr(0, space) + "|strong=\"H1\"\\w*\\f + \\fr 1.1 \\ft nota\\f* " +
                     text.substr(space + 1) + "\n";
            else
                s += text + "\n";
            // After verses 5, 10, 15 and so on comes a poetry paragraph with no text of its own;
            // it must add nothing to the verse before it, not even a space at the end.
            if (v % 5 == 4) s += "\\q1\n";
        }
    }
    return s;
}

// Here chapters and verses are points, not containers: an empty <c/> starts a chapter, and a verse
// is the text between <v/> and <ve/>. The language is given as "por", which the reader has to turn
// into "pt".
std::string usfx(const bible::ImportedBible& b) {
    std::string s = "<?xml version=\"1.0\"?><usfx><languageCode>por</languageCode>";
    for (int book = 1; book <= 66; ++book) {
        s += std::string("<book id=\"") + kUsfmCodes[book - 1] + "\"><h>Livro</h>";
        const auto& chapters = b.books[book - 1].chapters;
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            s += "<c id=\"" + std::to_string(c + 1) + "\"/><p>";
            for (std::size_t v = 0; v < chapters[c].size(); ++v)
                if (chapters[c][v]) s += "<v id=\"" + std::to_string(v + 1) + "\"/>" + *chapters[c][v] + "<ve/>";
            s += "</p>";
        }
        s += "</book>";
    }
    // The verse texts of the test Bible hold no markup characters, so they go in unescaped.
    return s + "</usfx>";
}

// Here chapters and verses enclose their text, and each carries its full place in osisID: the
// third verse of chapter 2 is the book's name followed by ".2.3". The header, the chapter titles
// and the note inside each verse are there to be left out of the verse text.
std::string osis(const bible::ImportedBible& b) {
    std::string s = "<?xml version=\"1.0\"?><osis><osisText xml:lang=\"pt\"><header><work><title>Teste</title></work></header>";
    for (int book = 1; book <= 66; ++book) {
        const std::string id = bible::osisName(book);
        s += "<div type=\"book\" osisID=\"" + id + "\">";
        const auto& chapters = b.books[book - 1].chapters;
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            const std::string ch = id + "." + std::to_string(c + 1);
            s += "<chapter osisID=\"" + ch + "\"><title>Capítulo</title>";
            for (std::size_t v = 0; v < chapters[c].size(); ++v)
                if (chapters[c][v])
                    s += "<verse osisID=\"" + ch + "." + std::to_string(v + 1) + "\">" + *chapters[c][v] +
                         "<note>nota</note></verse>";
            s += "</chapter>";
        }
        s += "</div>";
    }
    return s + "</osisText></osis>";
}

// The stream does not make missing folders, so they are made first. It is a temporary, closed at
// the end of the statement, so the file is complete when the next line reads it.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Builds the zip in memory: libarchive passes each finished piece to the callback, which appends
// it to the string it receives as self. The lambda captures nothing because libarchive takes a
// plain C function pointer.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open(
        a, &out, nullptr,
        [](struct archive*, void* self, const void* data, size_t n) -> la_ssize_t {
            static_cast<std::string*>(self)->append(static_cast<const char*>(data), n);
            // The count returned tells libarchive how much was taken; the whole piece always is.
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const auto& [name, text] : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // The size in bytes has to be known before the header is written, and the data follows its
        // header.
        archive_entry_set_size(e, static_cast<la_int64_t>(text.size()));
        archive_write_header(a, e);
        archive_write_data(a, text.data(), text.size());
        archive_entry_free(e);
    }
    // Closing writes the zip's directory of entries through the callback, so the string is a whole
    // zip only after this call.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

class BibleSources : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders. What an earlier run with the same number left behind is cleared first.
        dir_ = fs::temp_directory_path() / ("quorane-sources-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every source must give the shared Bible's resource exactly.
    void expectSameBible(const std::string& path) {
        // Folders and plain XML files take this path twice as well, so the choice of zip reader is
        // shown to make no difference to them. A failed ASSERT leaves only this helper; the
        // calling test goes on to its next form.
        for (platform::Archives* archives : everyArchives()) {
            auto read = bible::readPath(diskFiles(), *archives, testing::xml(), path);
            ASSERT_TRUE(read) << path << ": " << read.error();
            auto summary = bible::check(*read);
            ASSERT_TRUE(summary) << summary.error();
            EXPECT_EQ(summary->verses, 31102);
            // A copy, because title and language differ from one form to the next and are taken
            // over from what was read. The comparison then rests on the verses, and a wrong title
            // or language does not show here: the tests check those separately.
            bible::ImportedBible expected = sharedBible();
            expected.title = read->title;
            expected.language = read->language;
            EXPECT_EQ(bible::toResourceXml(*read), bible::toResourceXml(expected)) << path;
        }
    }
    fs::path dir_;
};

// Adding 100 to the book number gives names from "101-GEN.usfm" to "166-REV.usfm", all with three
// digits, so sorting by name gives Bible order.
TEST_F(BibleSources, EveryFormOfTheSharedBibleGivesTheSameVerses) {
    const auto& b = sharedBible();
    std::vector<std::pair<std::string, std::string>> books;
    for (int book = 1; book <= 66; ++book)
        books.emplace_back(std::to_string(book + 100) + "-" + kUsfmCodes[book - 1] + ".usfm", usfmBook(b, book));

    for (const auto& [name, text] : books) writeFile(dir_ / "usfm" / name, text);
    // A file of another kind beside the books must be passed over, neither read as a book nor
    // taken as an error.
    writeFile(dir_ / "usfm/readme.txt", "not a book");
    expectSameBible((dir_ / "usfm").string());

    writeFile(dir_ / "books.zip", zipOf(books));
    expectSameBible((dir_ / "books.zip").string());

    writeFile(dir_ / "bible.usfx.xml", usfx(b));
    expectSameBible((dir_ / "bible.usfx.xml").string());
    // Checked on its own, since expectSameBible() accepts whatever language was read. The file
    // says "por".
    EXPECT_EQ(bible::readPath(diskFiles(), diskArchives(), testing::xml(), (dir_ / "bible.usfx.xml").string())->language, "pt");

    writeFile(dir_ / "bible.osis.xml", osis(b));
    expectSameBible((dir_ / "bible.osis.xml").string());
    EXPECT_EQ(bible::readPath(diskFiles(), diskArchives(), testing::xml(), (dir_ / "bible.osis.xml").string())->language, "pt");

    // The Bible is the second entry, behind a text file, so the reader has to look past the first
    // one.
    writeFile(dir_ / "zefania.zip",
              zipOf({{"LEIAME.txt", "Bíblia"}, {"almeida.xml", slurp(QUORANE_SHARED "/bibles/por-almeida-1819.zefania.xml")}}));
    expectSameBible((dir_ / "zefania.zip").string());
    EXPECT_EQ(bible::readPath(diskFiles(), diskArchives(), testing::xml(), (dir_ / "zefania.zip").string())->title, "Almeida 1819 (Bíblia Livre)");
}

TEST_F(BibleSources, UsfmMarkup) {
    // Each marker here has its own outcome: \add keeps its words, \x to \x* goes with all it
    // holds, ~ becomes a space, and the part of a \+w word after the bar is dropped.
    auto b = bible::readUsfm({"\\id GEN\n\\c 1\n\\s1 A criação\n\\p\n\\v 1 No \\add princípio\\add* criou\\x - \\xo 1.1 "
                              "\\xt Jo 1.1\\x* Deus~os céus.\n\\v 2-3 A terra\n\\q1 era\n\\q2 vazia.\n\\v 4 Quatro "
                              "\\+w luz|lemma=\"x\"\\+w* clara\n\\c 2\n\\v 0 título\n\\v 1 Dois\n",
                              "\\id TOB\n\\c 1\n\\v 1 Tobias\n"});
    ASSERT_TRUE(b) << b.error();
    const auto& gen = b->books[0].chapters;
    ASSERT_EQ(gen.size(), 2u);
    EXPECT_EQ(*gen[0][0], "No princípio criou Deus os céus.");
    // The text of the range 2-3 goes whole to verse 2, its poetry lines joined by single spaces.
    // Verse 3 exists but is empty, which differs from a verse that is absent.
    EXPECT_EQ(*gen[0][1], "A terra era vazia.");
    EXPECT_EQ(*gen[0][2], "");  // the second half of a range
    EXPECT_EQ(*gen[0][3], "Quatro luz clara");
    // Index 0 holds verse 1, so verse 0 has no place; its "título" must neither land here nor run
    // into this text.
    EXPECT_EQ(*gen[1][0], "Dois");
    // TOB is not among the 66 codes. Such a book is counted and left out, and the rest is still
    // read.
    EXPECT_EQ(b->skippedBooks, 1);
    EXPECT_EQ(b->droppedVerses, 1);
    EXPECT_EQ(b->format, "USFM");
}

TEST_F(BibleSources, WhatIsNotABibleIsRefusedWithItsReason) {
    writeFile(dir_ / "empty/notes.txt", "x");
    writeFile(dir_ / "notes.zip", zipOf({{"a.txt", "hello"}}));
    writeFile(dir_ / "html.zip", zipOf({{"index.xml", "<html/>"}}));
    std::string broken = zipOf({{"a.usfm", usfmBook(sharedBible(), 1)}});
    // A zip keeps its directory of entries at the end, so cutting off the second half takes that
    // away along with part of the data.
    broken.resize(broken.size() / 2);
    writeFile(dir_ / "broken.zip", broken);
    struct Case {
        std::string path, says;
    };
    const std::vector<Case> cases = {
        {(dir_ / "empty").string(), "without USFM files"},
        {(dir_ / "notes.zip").string(), "holds no Bible this app can read"},
        {(dir_ / "html.zip").string(), "unknown format"},
        {(dir_ / "broken.zip").string(), "damaged"},
        {(dir_ / "absent").string(), "no such file"},
    };
    // Both zip readers must refuse each source, with a message that holds the same words; only a
    // part is compared, so the rest may differ.
    for (platform::Archives* archives : everyArchives()) {
        for (const Case& c : cases) {
            auto b = bible::readPath(diskFiles(), *archives, testing::xml(), c.path);
            ASSERT_FALSE(b) << c.path;
            EXPECT_NE(b.error().find(c.says), std::string::npos) << b.error();
        }
    }
}

TEST(BibleBounds, ClaimedChapterAndVerseNumbersCannotTakeMemory) {
    // A few kilobytes that claim the highest chapter and verse numbers in every book, in every format.
    std::string usfxText = "<usfx>", usfm, osisText = "<osis><osisText>", zefaniaText = "<XMLBIBLE>";
    for (int book = 1; book <= 66; ++book) {
        usfxText += std::string("<book id=\"") + kUsfmCodes[book - 1] + "\">";
        usfm += std::string("\\id ") + kUsfmCodes[book - 1] + "\n";
        zefaniaText += "<BIBLEBOOK bnumber=\"" + std::to_string(book) + "\">";
        // Eleven chapters of up to 500 verses in 66 books claim 363,000 places, while only 726
        // verses are written; the whole shared Bible has 31,102. The refusal must come from the
        // numbers claimed, not from the size of the text.
        for (int c = 490; c <= 500; ++c) {
            usfxText += "<c id=\"" + std::to_string(c) + "\"/><v id=\"500\"/>x<ve/>";
            usfm += "\\c " + std::to_string(c) + "\n\\v 500 x\n";
            // No book or chapter element stands around these verses, so their place comes from
            // osisID alone.
            osisText += std::string("<verse osisID=\"") + bible::osisName(book) + "." + std::to_string(c) + ".500\">x</verse>";
            zefaniaText += "<CHAPTER cnumber=\"" + std::to_string(c) + "\"><VERS vnumber=\"500\">x</VERS></CHAPTER>";
        }
        usfxText += "</book>";
        zefaniaText += "</BIBLEBOOK>";
    }
    // No format is named to read(): it has to tell the four apart from the text itself.
    for (const std::string& text : {usfxText + "</usfx>", usfm, osisText + "</osisText></osis>", zefaniaText + "</XMLBIBLE>"}) {
        auto b = bible::read(testing::xml(), text);
        ASSERT_FALSE(b) << text.substr(0, 40);
        EXPECT_NE(b.error().find("more verses than any Bible has"), std::string::npos) << b.error();
    }
}

// Notes and cross references that are never closed, many megabytes of them: each is searched for its
// closer once. Searching the rest of the book at every one of them would take hours at this size.
TEST(BibleBounds, UnclosedNotesAreReadInTimeInProportionToTheText) {
    // With "\f " alone this makes 6 MB. Searching to the end from every marker would pass over
    // some 3 MB each time on average, about 6 trillion bytes in all. No time limit is asserted; a
    // reader that slow shows by the test not finishing.
    const std::size_t markers = 2'000'000;
    auto repeat = [&](const std::string& piece) {
        std::string s;
        s.reserve(piece.size() * markers);
        for (std::size_t i = 0; i < markers; ++i) s += piece;
        return s;
    };
    const std::string head = "\\id GEN\n\\c 1\n\\v 1 Texto ";
    const std::vector<std::string> books = {
        head + repeat("\\f "),                                 // no closer, no line break
        head + repeat("a \\x b ") + "\n\\v 2 fim\n",           // the paragraph ends at the very end
        head + repeat("\\f a \\fe b \\x c ") + "\\f*",           // several names, one closer at the end
        head + repeat("\\v 1 \\fig ") + "\n",                    // verses between the open spans
    };
    for (const std::string& book : books) {
        auto b = bible::readUsfm({book});
        ASSERT_TRUE(b) << book.substr(0, 40);
        // Only the start is compared: the words before the first open note must survive, whatever
        // becomes of the text after it.
        EXPECT_EQ(b->books[0].chapters[0][0]->substr(0, 5), "Texto") << book.substr(0, 40);
    }
    // A stop asked while it reads ends it.
    platform::TaskProgress progress;
    // Asked before the reading starts, so the test needs no second thread and no timing.
    progress.requestCancel();
    auto stopped = bible::readUsfm({books[0]}, &progress);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "cancelled");
}

TEST(BibleBounds, EntityReferencesAreReported) {
    auto b = bible::read(testing::xml(), R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>
      <XMLBIBLE><BIBLEBOOK bnumber="1"><CHAPTER cnumber="1"><VERS vnumber="1">A &xxe; &amp; &#233; &nome;</VERS>
      </CHAPTER></BIBLEBOOK></XMLBIBLE>)");
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*b->books[0].chapters[0][0], "A &xxe; & é &nome;");  // never expanded, nothing read from outside
    // &xxe; and &nome; count. &amp; and &#233; do not, since they are turned into the characters
    // they stand for.
    EXPECT_EQ(b->entityReferences, 2);
    // The note travels with the report of a whole Bible; here only its wording is looked at.
    bible::ImportedBible whole = sharedBible();
    // Count and names are carried over together, as the note checked below shows both.
    whole.entityReferences = b->entityReferences;
    whole.entityNames = b->entityNames;
    auto checked = bible::check(whole);
    ASSERT_TRUE(checked);
    std::string notes;
    // Joined into one string, so the test does not depend on which note comes first or how many
    // there are.
    for (const auto& n : checked->notes) notes += n;
    EXPECT_NE(notes.find("entity references kept as written"), std::string::npos) << notes;
    EXPECT_NE(notes.find("&xxe;, &nome;"), std::string::npos) << notes;
}

}  // namespace
}  // namespace quorane
