// Converting Bibles in Zefania XML, OSIS and USFX into the app's resource, and refusing what is not a
// whole 66-book Bible.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "backends/common/lib_archives.h"
#include "backends/common/posix_files.h"
#include "platform/xml.h"
#include "scripture/bible_import.h"
#include "scripture/scripture.h"
#include "scripture_support.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

// The real file system, as the app's file layer serves it.
backend::LibArchives& diskArchives() {
    // Made on first use and shared by the tests that follow.
    static backend::LibArchives archives;
    return archives;
}

backend::PosixFiles& diskFiles() {
    static backend::PosixFiles files("");
    return files;
}

// The text of a verse as read, "" for an empty one, "<none>" for one the source lacks.
std::string verseOf(const bible::ImportedBible& b, int book, int chapter, int verse) {
    // Numbers count from 1 and the vectors from 0. A book outside the list throws, while a chapter
    // or verse past the end is an ordinary answer.
    const auto& chapters = b.books.at(book - 1).chapters;
    if (chapter > static_cast<int>(chapters.size())) return "<none>";
    const auto& verses = chapters[chapter - 1];
    // A verse is an optional: without a value the source has no such verse, with an empty string
    // it has one without text. Tests rely on the difference.
    if (verse > static_cast<int>(verses.size()) || !verses[verse - 1]) return "<none>";
    return *verses[verse - 1];
}

// For sources that must be readable. A failure is recorded with the reader's error and an empty
// Bible is returned, so the helper can be used in an initialiser.
bible::ImportedBible readOk(const std::string& xml) {
    auto b = bible::read(testing::xml(), xml);
    EXPECT_TRUE(b) << b.error();
    return b ? std::move(*b) : bible::ImportedBible{};
}

// The caption and the note must not reach the text, the double space shrinks to one and the line
// break becomes a space. Book 67 stands before book 66 to show that skipping it does not end the
// reading.
TEST(BibleImport, ZefaniaText) {
    const auto b = readOk(R"(<XMLBIBLE biblename="Teste"><INFORMATION><title>Bíblia de Teste</title></INFORMATION>
      <BIBLEBOOK bnumber="1"><CHAPTER cnumber="1"><CAPTION>Criação</CAPTION>
        <VERS vnumber="1">No  princípio<NOTE>nota</NOTE> criou<BR/>Deus</VERS>
        <VERS vnumber="3">Haja &amp; luz</VERS>
        <VERS vnumber="4-5">Dois em um</VERS><VERS vnumber="6">Seis</VERS></CHAPTER></BIBLEBOOK>
      <BIBLEBOOK bnumber="67"><CHAPTER cnumber="1"><VERS vnumber="1">Tobias</VERS></CHAPTER></BIBLEBOOK>
      <BIBLEBOOK bnumber="66"><CHAPTER cnumber="1"><VERS vnumber="1">Apocalipse</VERS></CHAPTER></BIBLEBOOK>
    </XMLBIBLE>)");
    EXPECT_EQ(b.format, "Zefania XML");
    // The title element is preferred to the biblename attribute, which says "Teste".
    EXPECT_EQ(b.title, "Bíblia de Teste");
    EXPECT_EQ(verseOf(b, 1, 1, 1), "No princípio criou Deus");
    EXPECT_EQ(verseOf(b, 1, 1, 2), "<none>");  // a skipped number keeps its place
    EXPECT_EQ(verseOf(b, 1, 1, 3), "Haja & luz");
    EXPECT_EQ(verseOf(b, 1, 1, 4), "Dois em um");
    EXPECT_EQ(verseOf(b, 1, 1, 5), "");  // the second half of a range
    EXPECT_EQ(verseOf(b, 1, 1, 6), "Seis");
    EXPECT_EQ(verseOf(b, 66, 1, 1), "Apocalipse");
    // Book 67 is counted as left out and not treated as an error.
    EXPECT_EQ(b.skippedBooks, 1);
}

TEST(BibleImport, OsisText) {
    // Container verses and milestone verses, notes, headings, a book outside the 66, verses joined in one.
    const auto b = readOk(R"(<osis xmlns="http://www.bibletechnologies.net/2003/OSIS/namespace"><osisText>
      <header><work><title>Versão de Teste</title></work></header>
      <div type="book" osisID="Gen"><chapter osisID="Gen.1"><title>Criação</title>
        <verse osisID="Gen.1.1"><w lemma="x">No princípio</w> criou<note>nota</note> Deus.</verse>
        <verse osisID="Gen.1.2 Gen.1.3">A terra e a luz.</verse><verse osisID="Gen.1.4">Quatro<chapter eID="Gen.1"/></verse>
      </chapter></div>
      <div type="book" osisID="Tob"><chapter osisID="Tob.1"><verse osisID="Tob.1.1">Tobias</verse></chapter></div>
      <div type="book" osisID="Ps"><chapter sID="Ps.23"/>
        <verse sID="Ps.23.1" osisID="Ps.23.1"/><title type="psalm" canonical="true">Salmo de Davi.</title>
        <lg><l>O Senhor é o meu pastor;</l><l>nada me faltará.</l></lg><verse eID="Ps.23.1"/>
        <title>Fora do versículo</title>
        <verse sID="Ps.23.2" osisID="Ps.23.2"/>Deitar-me faz<verse eID="Ps.23.2"/>
      <chapter eID="Ps.23"/></div>
    </osisText></osis>)");
    EXPECT_EQ(b.format, "OSIS");
    EXPECT_EQ(b.title, "Versão de Teste");
    EXPECT_EQ(verseOf(b, 1, 1, 1), "No princípio criou Deus.");
    // One element names two verses: the first gets the whole text and the second is present but
    // empty.
    EXPECT_EQ(verseOf(b, 1, 1, 2), "A terra e a luz.");
    EXPECT_EQ(verseOf(b, 1, 1, 3), "");
    EXPECT_EQ(verseOf(b, 1, 1, 4), "Quatro");
    // A heading inside the verse that is marked canonical belongs to its text; the heading between
    // the two verses does not. Lines of poetry are joined with a space.
    EXPECT_EQ(verseOf(b, 19, 23, 1), "Salmo de Davi. O Senhor é o meu pastor; nada me faltará.");
    EXPECT_EQ(verseOf(b, 19, 23, 2), "Deitar-me faz");
    // The source starts at chapter 23, so the chapters before it exist as empty places and keep
    // the numbering right.
    EXPECT_EQ(verseOf(b, 19, 22, 1), "<none>");
    EXPECT_EQ(b.skippedBooks, 1);
}

// Text belongs to a verse from its <v/> to its <ve/>, so the section heading and book names stay
// out, as do the notes and references inside the verses.
TEST(BibleImport, UsfxText) {
    const auto b = readOk(R"(<usfx><book id="GEN"><id id="GEN">Gênesis</id><h>Gênesis</h><toc level="1">Gênesis</toc>
      <c id="1"/><s>A criação</s><p><v id="1"/>No princípio<f caller="+">nota</f> criou Deus.<ve/>
      <v id="2"/>A terra era<x caller="-">ref</x> vazia.<ve/></p>
      <c id="2"/><p><v id="1-2"/>Assim foram acabados.<ve/><v id="4"/>Estas são<q>as origens</q><ve/></p></book>
      <book id="TOB"><c id="1"/><p><v id="1"/>Tobias<ve/></p></book>
      <book id="REV"><c id="1"/><p><v id="1"/>Revelação<ve/></p></book></usfx>)");
    EXPECT_EQ(b.format, "USFX");
    EXPECT_EQ(verseOf(b, 1, 1, 1), "No princípio criou Deus.");
    EXPECT_EQ(verseOf(b, 1, 1, 2), "A terra era vazia.");
    EXPECT_EQ(verseOf(b, 1, 2, 1), "Assim foram acabados.");
    EXPECT_EQ(verseOf(b, 1, 2, 2), "");
    // Chapter 2 goes from the range 1-2 straight to 4, so 3 is missing, whereas 2 is the empty
    // half of the range.
    EXPECT_EQ(verseOf(b, 1, 2, 3), "<none>");
    // The poetry line starts right after "são" without a space in the source, and the reader puts
    // one in.
    EXPECT_EQ(verseOf(b, 1, 2, 4), "Estas são as origens");
    EXPECT_EQ(verseOf(b, 66, 1, 1), "Revelação");
    EXPECT_EQ(b.skippedBooks, 1);
}

TEST(BibleImport, UnknownFormatOrBrokenXmlIsRefused) {
    auto html = bible::read(testing::xml(), "<html><body/></html>");
    ASSERT_FALSE(html);
    // The error names the root element that was found, so the user can see what kind of file was
    // given.
    EXPECT_NE(html.error().find("<html>"), std::string::npos) << html.error();
    auto broken = bible::read(testing::xml(), "<XMLBIBLE><BIBLEBOOK>");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("XML"), std::string::npos) << broken.error();
}

// A whole Bible in one of the formats: every book with its usual chapters (or `chapters(book)`), two
// verses each, verse text "b.c.v".
using ChapterCount = std::function<int(int)>;
int usual(int book) { return bible::usualChapterCount(book); }

// The text of a verse is its own address, so a test can tell from the text alone whether it landed
// in the right place.
std::string zefania(const ChapterCount& chapters = usual) {
    std::string x = "<XMLBIBLE>";
    for (int b = 1; b <= 66; ++b) {
        // Zero chapters leaves the book out altogether, without an empty element for it.
        if (chapters(b) == 0) continue;
        x += "<BIBLEBOOK bnumber=\"" + std::to_string(b) + "\">";
        for (int c = 1; c <= chapters(b); ++c) {
            x += "<CHAPTER cnumber=\"" + std::to_string(c) + "\">";
            for (int v = 1; v <= 2; ++v)
                x += "<VERS vnumber=\"" + std::to_string(v) + "\">" + std::to_string(b) + "." + std::to_string(c) +
                     "." + std::to_string(v) + "</VERS>";
            x += "</CHAPTER>";
        }
        x += "</BIBLEBOOK>";
    }
    return x + "</XMLBIBLE>";
}

// The same content as zefania(), but with no chapter elements: the chapter can be learnt only from
// the verse's osisID. A book with zero chapters is still written, as an empty div.
std::string osis(const ChapterCount& chapters = usual) {
    std::string x = "<osis><osisText>";
    for (int b = 1; b <= 66; ++b) {
        const std::string id = bible::osisName(b);
        x += "<div type=\"book\" osisID=\"" + id + "\">";
        for (int c = 1; c <= chapters(b); ++c)
            for (int v = 1; v <= 2; ++v)
                x += "<verse osisID=\"" + id + "." + std::to_string(c) + "." + std::to_string(v) + "\">" +
                     std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(v) + "</verse>";
        x += "</div>";
    }
    return x + "</osisText></osis>";
}

TEST(BibleImport, WholeBiblesPassTheCheck) {
    for (const std::string& xml : {zefania(), osis()}) {
        auto b = bible::read(testing::xml(), xml);
        ASSERT_TRUE(b) << b.error();
        // Reading and judging are separate steps: read() takes whatever a format holds, and
        // check() decides whether that is a whole Bible.
        auto summary = bible::check(*b);
        ASSERT_TRUE(summary) << summary.error();
        EXPECT_EQ(summary->books, 66);
        EXPECT_EQ(summary->chapters, 1189);
        // Two verses are written for each of the 1189 chapters, which makes the 2378 of the report
        // line below.
        EXPECT_EQ(summary->verses, 2 * 1189);
        EXPECT_TRUE(summary->notes.empty());
        const auto lines = bible::reportLines(*b, *summary);
        EXPECT_EQ(lines.at(1), "66 books, 1189 chapters, 2378 verses");
    }
}

TEST(BibleImport, WhatIsNotWholeIsRefused) {
    struct Case {
        ChapterCount chapters;
        // A part of the message that check() must give.
        std::string says;
    };
    // In turn: the first 39 books left out, a single book left out, and a book that is far too
    // short.
    const std::vector<Case> cases = {
        {[](int b) { return b > 39 ? usual(b) : 0; }, "39 books are missing (Gen, Exod"},  // New Testament only
        {[](int b) { return b == 19 ? 0 : usual(b); }, "1 book is missing (Ps)"},
        {[](int b) { return b == 19 ? 100 : usual(b); }, "Ps has 100 chapters (expected 150)"},
    };
    for (const Case& c : cases) {
        auto b = bible::read(testing::xml(), zefania(c.chapters));
        // An incomplete Bible is still readable; the refusal has to come from check().
        ASSERT_TRUE(b) << b.error();
        auto summary = bible::check(*b);
        ASSERT_FALSE(summary) << c.says;
        EXPECT_NE(summary.error().find(c.says), std::string::npos) << summary.error();
    }

    // A chapter with no text at all inside a book.
    std::string gap = zefania();
    const std::string chapter2 = "<CHAPTER cnumber=\"2\"><VERS vnumber=\"1\">1.2.1</VERS><VERS vnumber=\"2\">1.2.2</VERS></CHAPTER>";
    // Checked first because replace() throws on a position that was not found.
    ASSERT_NE(gap.find(chapter2), std::string::npos);
    // Chapters 1 and 3 remain, so the book has its usual length with a hole in it. Counting
    // chapters would not show that.
    gap.replace(gap.find(chapter2), chapter2.size(), "");
    auto b = bible::read(testing::xml(), gap);
    ASSERT_TRUE(b);
    auto summary = bible::check(*b);
    ASSERT_FALSE(summary);
    EXPECT_NE(summary.error().find("Gen has no text in chapter(s) 2"), std::string::npos) << summary.error();
}

TEST(BibleImport, VersificationDifferencesAreNoted) {
    // Malachi in three chapters (as some translations count it), a verse skipped, an empty verse at an end.
    std::string xml = zefania([](int b) { return b == 39 ? 3 : usual(b); });
    // The search includes the verse's text, since the number alone appears in every chapter.
    const std::string skipped = "<VERS vnumber=\"1\">2.3.1</VERS>";
    xml.replace(xml.find(skipped), skipped.size(), "");
    const std::string last = "<VERS vnumber=\"2\">66.22.2</VERS>";
    // The verse stays but holds just a space, which counts as no text.
    xml.replace(xml.find(last), last.size(), "<VERS vnumber=\"2\"> </VERS>");
    auto b = bible::read(testing::xml(), xml);
    ASSERT_TRUE(b);
    auto summary = bible::check(*b);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->emptyVerses, 1);
    std::string notes;
    for (const auto& n : summary->notes) notes += n + "\n";
    EXPECT_NE(notes.find("Mal has 3 chapters (usually 4)"), std::string::npos) << notes;
    EXPECT_NE(notes.find("(Exod 3:1)"), std::string::npos) << notes;
    EXPECT_NE(notes.find("(Rev 22:2)"), std::string::npos) << notes;

    // In the resource the skipped verse is an empty element, so verse 2 stays verse 2; the empty verse at
    // the end of Revelation is gone.
    auto doc = testing::xml().parse(bible::toResourceXml(*b));
    ASSERT_TRUE(doc) << doc.error();
    const BibleText text(std::move(*doc));
    EXPECT_EQ(text.bookCount(), 66);
    EXPECT_EQ(text.chapterCount(39), 3);
    // The empty string is a verse that exists without text. In the resource, a verse that the
    // source skipped looks like this too.
    EXPECT_EQ(text.verse(2, 3, 1), "");
    EXPECT_EQ(text.verse(2, 3, 2), "2.3.2");
    EXPECT_EQ(text.verse(66, 22, 1), "66.22.1");
    // No value at all: trailing empty verses are dropped, so the chapter ends at verse 1.
    EXPECT_EQ(text.verse(66, 22, 2), std::nullopt);
}

// The characters are escaped in the source, plain in memory and must be escaped again on writing,
// or the resource would not parse.
TEST(BibleImport, ResourceRoundTripKeepsMarkupCharacters) {
    std::string xml = zefania();
    const std::string first = "<VERS vnumber=\"1\">1.1.1</VERS>";
    xml.replace(xml.find(first), first.size(), "<VERS vnumber=\"1\">a &lt;b&gt; &amp; \"c\"</VERS>");
    auto b = bible::read(testing::xml(), xml);
    ASSERT_TRUE(b);
    const std::string resource = bible::toResourceXml(*b);
    auto again = bible::read(testing::xml(), resource);
    ASSERT_TRUE(again) << again.error();
    // The app's own resource is itself a format that read() recognises.
    EXPECT_EQ(again->format, "Quorane");
    // Writing what was read back gives the same bytes, so a second conversion changes nothing.
    EXPECT_EQ(bible::toResourceXml(*again), resource);
    EXPECT_EQ(verseOf(*again, 1, 1, 1), "a <b> & \"c\"");
}

// Runs the command on real files in a directory of the test's own, which is removed afterwards.
class BibleCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time apart.
        dir_ = fs::temp_directory_path() / ("quorane-bible-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Returns the path in the form the command line takes. The folder must already exist, since
    // opening the file does not create it.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // A file that cannot be opened reads as an empty string.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

TEST_F(BibleCommand, ImportInstallsForTheUser) {
    // This folder does not exist yet; the command has to create it together with its text folder.
    const std::string user = (dir_ / "user").string();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runBibleCommand({"import", write("osis.xml", osis())}, diskFiles(), diskArchives(), testing::xml(), nullptr, user, ""), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("66 books, 1189 chapters, 2378 verses"), std::string::npos) << out;
    const fs::path installed = dir_ / "user/text/bible.xml";
    ASSERT_TRUE(fs::exists(installed));
    auto doc = testing::xml().parse(slurp(installed));
    ASSERT_TRUE(doc);
    EXPECT_EQ(BibleText(std::move(*doc)).verse(19, 23, 1), "19.23.1");
    // Nothing but the installed file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "user/text"), fs::directory_iterator()), 1);
}

// Covers a source that reads well but is not whole and one that cannot be opened. Both return 1,
// and the Bible already installed keeps its bytes.
TEST_F(BibleCommand, RefusalLeavesTheInstalledBibleAlone) {
    const std::string user = (dir_ / "user").string();
    fs::create_directories(dir_ / "user/text");
    write("user/text/bible.xml", "<bible>old</bible>");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runBibleCommand({"import", write("nt.xml", zefania([](int b) { return b > 39 ? usual(b) : 0; }))},
                              diskFiles(), diskArchives(), testing::xml(), nullptr, user, ""),
              1);
    // The error must name the missing file, which is checked below in the output captured from
    // both calls.
    EXPECT_EQ(runBibleCommand({"import", (dir_ / "absent.xml").string()}, diskFiles(), diskArchives(), testing::xml(), nullptr, user, ""), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a whole 66-book Bible"), std::string::npos) << err;
    EXPECT_NE(err.find("absent.xml"), std::string::npos) << err;
    EXPECT_EQ(slurp(dir_ / "user/text/bible.xml"), "<bible>old</bible>");
}

TEST_F(BibleCommand, ConvertAndUsage) {
    ::testing::internal::CaptureStdout();
    // convert takes the target path itself, and the missing out folder is created on the way.
    EXPECT_EQ(runBibleCommand({"convert", write("z.xml", zefania()), (dir_ / "out/bible.xml").string()}, diskFiles(),
                              diskArchives(), testing::xml(), nullptr, "", ""),
              0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(dir_ / "out/bible.xml"));
    ::testing::internal::CaptureStderr();
    // Wrong usage returns 2, apart from the 1 of a failed import: here no command at all, then
    // import without its file, then a command that does not exist.
    EXPECT_EQ(runBibleCommand({}, diskFiles(), diskArchives(), testing::xml(), nullptr, "", ""), 2);
    EXPECT_EQ(runBibleCommand({"import"}, diskFiles(), diskArchives(), testing::xml(), nullptr, "", ""), 2);
    EXPECT_EQ(runBibleCommand({"export", "a", "b"}, diskFiles(), diskArchives(), testing::xml(), nullptr, "", ""), 2);
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace quorane
