// Searching the whole Bible: letter case and accents aside, whole words, phrases in quotes, every word
// otherwise, best first; over a small Bible made for the cases and over the built-in one.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "backends/common/file_resources.h"
#include "backends/common/paths.h"
#include "scripture/bible_import.h"
#include "scripture/bible_search.h"
#include "scripture/scripture.h"
#include "scripture/word_reader.h"
#include "scripture_support.h"

namespace quorane {
namespace {

BibleText fromXml(const std::string& xml) {
    auto doc = testing::xml().parse(std::string_view(xml));
    EXPECT_TRUE(doc) << doc.error();
    return BibleText(std::move(*doc));
}

// Two books; the verses are named below by book.chapter.verse.
const char* const kBible = R"(<bible>
  <book>
    <chapter>
      <verse>No princípio criou Deus os céus e a terra.</verse>
      <verse>E a terra era sem forma e vazia; e havia trevas sobre a face do abismo.</verse>
      <verse>Haja paz e haja alegria na luz.</verse>
    </chapter>
    <chapter>
      <verse>Disse-lhe Jesus: Eu sou o caminho.</verse>
      <verse>Que haja luz sobre a TERRA.</verse>
    </chapter>
  </book>
  <book>
    <chapter>
      <verse>Porque Deus amou o mundo de tal maneira que deu o seu Filho.</verse>
      <verse>O amor de Deus é paciente; o AMOR não arde em ciúmes.</verse>
      <verse>Deus é amor.</verse>
      <verse>A luz, haja o que houver, brilha.</verse>
      <verse>El niño bebió del agua; ÁGUA viva, the Lord's water.</verse>
    </chapter>
  </book>
</bible>)";

std::vector<std::string> refs(const BibleSearch& search, const std::string& query) {
    const auto hits = search.find(query);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const VerseMatch m = search.match(hits, i);
        out.push_back(std::to_string(m.book) + "." + std::to_string(m.chapter) + "." + std::to_string(m.verse));
    }
    return out;
}

using Refs = std::vector<std::string>;

TEST(BibleSearch, FindsTheVersesOfEachKindOfQuery) {
    const BibleText bible = fromXml(kBible);
    auto search = BibleSearch::build(bible);
    ASSERT_TRUE(search) << search.error();
    struct Case {
        const char* query;
        Refs found;
    };
    const Case cases[] = {
        // Letter case and accents aside, either way round.
        {"deus", {"1.1.1", "2.1.1", "2.1.2", "2.1.3"}},
        {"DEUS", {"1.1.1", "2.1.1", "2.1.2", "2.1.3"}},
        {"Déus", {"1.1.1", "2.1.1", "2.1.2", "2.1.3"}},
        {"principio", {"1.1.1"}},
        {"PRINCÍPIO", {"1.1.1"}},
        {"ceus", {"1.1.1"}},
        {"terra", {"1.1.1", "1.1.2", "1.2.2"}},
        {"Nino agua", {"2.1.5"}},
        {"lord's", {"2.1.5"}},
        // Whole words only.
        {"terr", {}},
        {"amo", {}},
        {"amor", {"2.1.2", "2.1.3"}},
        // A phrase in quotes, straight or curly, across punctuation but never out of order.
        {"\"amor de Deus\"", {"2.1.2"}},
        {"“amor de deus”", {"2.1.2"}},
        {"\"deus amor\"", {}},
        {"\"luz haja\"", {"2.1.4"}},
        {"\"haja luz\" terra", {"1.2.2"}},
        {"\"disse lhe\"", {"1.2.1"}},
        // Every word, wherever it stands; the whole query as typed first, then the closest, then in order.
        {"luz haja", {"2.1.4", "1.2.2", "1.1.3"}},
        {"deus amor", {"2.1.2", "2.1.3"}},  // as close in both: in order
        {"amor DEUS amor", {"2.1.2", "2.1.3"}},
        // No result.
        {"xyz", {}},
        {"amor xyz", {}},
        {"\"amor de\" \"de Deus amou\"", {}},
        {"", {}},
        {"!?", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(refs(*search, c.query), c.found) << c.query;
}

TEST(BibleSearch, MarksTheMatchedWordsAndPhrases) {
    const BibleText bible = fromXml(kBible);
    auto search = BibleSearch::build(bible);
    ASSERT_TRUE(search);
    const auto marked = [&](const std::string& query) {
        const auto hits = search->find(query);
        EXPECT_FALSE(hits.empty()) << query;
        std::vector<std::string> out;
        if (hits.empty()) return out;
        const VerseMatch m = search->match(hits, 0);
        for (const auto& s : m.spans) out.push_back(m.text.substr(s.begin, s.end - s.begin));
        return out;
    };
    EXPECT_EQ(marked("amor paciente"), (std::vector<std::string>{"amor", "paciente", "AMOR"}));
    EXPECT_EQ(marked("\"amor de Deus\""), (std::vector<std::string>{"amor de Deus"}));
    EXPECT_EQ(marked("\"luz haja\" brilha"), (std::vector<std::string>{"luz, haja", "brilha"}));
    EXPECT_EQ(marked("agua"), (std::vector<std::string>{"agua", "ÁGUA"}));
}

TEST(BibleSearch, TellsAQueryWithNoWords) {
    const BibleText bible = fromXml(kBible);
    auto search = BibleSearch::build(bible);
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->find("").noWords());
    EXPECT_TRUE(search->find(" \" — ").noWords());
    EXPECT_FALSE(search->find("xyz").noWords());
}

TEST(BibleSearch, AStoppedIndexIsAnError) {
    const BibleText bible = fromXml(kBible);
    platform::TaskProgress progress;
    progress.requestCancel();
    EXPECT_FALSE(BibleSearch::build(bible, &progress));
}

TEST(WordReader, FoldsTheLettersOfTheBibles) {
    const std::pair<const char*, const char*> cases[] = {
        {"Água", "agua"},
        {"CORAÇÃO, não!", "coracao nao"},
        {"Niño ÑANDÚ", "nino nandu"},
        {"Œuvre Straße", "oeuvre strasse"},
        {"Łódź Ștefan", "lodz stefan"},
        {"Ελπίδα ΘΕΌΣ", "ελπιδα θεοσ"},
        {"ЁЛКА Слово", "елка слово"},
        {"cafe\xCC\x81", "cafe"},            // the accent written apart from its letter
        {"disse-lhe «Senhor»", "disse lhe senhor"},
        {"a\xFF" "b", "a b"},               // a stray byte ends a word
        {"", ""},
    };
    for (const auto& [text, folded] : cases) EXPECT_EQ(WordReader::fold(text), folded) << text;
}

// The command line: one JSON line per verse, best first, as many as the limit allows; clear words for wrong
// usage.
TEST(BibleSearchCommand, PrintsOneLinePerVerseBestFirst) {
    testing::MemoryResources resources;
    resources.put(scripture::kBiblePath, kBible);
    resources.put(scripture::kBooksPath, "<Livros><book>Gênesis</book><book>João</book></Livros>");
    testing::CollectingLog log;
    Scripture scripture(resources, testing::xml(), log);
    const auto run = [&](std::vector<std::string> args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        const int status = runBibleSearch(args, scripture, o, e);
        out = o.str(), err = e.str();
        return status;
    };
    std::string out, err;
    ASSERT_EQ(run({"luz", "haja"}, out, err), 0) << err;
    std::istringstream lines(out);
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) found.push_back(line);
    ASSERT_EQ(found.size(), 3u) << out;
    EXPECT_EQ(found[0], R"({"ref":"João 1:4","book":"João","chapter":1,"verse":4,)"
                        R"("text":"A luz, haja o que houver, brilha."})");
    EXPECT_EQ(nlohmann::json::parse(found[1])["ref"], "Gênesis 2:2");
    EXPECT_EQ(nlohmann::json::parse(found[2])["ref"], "Gênesis 1:3");

    EXPECT_EQ(run({"\"luz haja\"", "--limit", "1"}, out, err), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(run({"luz", "--limit", "2"}, out, err), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;

    EXPECT_EQ(run({"xyz"}, out, err), 0);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("no verse holds \"xyz\""), std::string::npos) << err;

    struct Wrong {
        std::vector<std::string> args;
        const char* says;
    };
    const Wrong wrong[] = {
        {{}, "no text to search for"},
        {{"--limit", "5"}, "no text to search for"},
        {{"luz", "--limit"}, "--limit needs a number"},
        {{"luz", "--limit", "0"}, "1 or more (not \"0\")"},
        {{"luz", "--limit", "-3"}, "1 or more (not \"-3\")"},
        {{"luz", "--limit", "dez"}, "1 or more (not \"dez\")"},
        {{"luz", "--all"}, "unknown option --all"},
        {{"?!"}, "holds no word"},
    };
    for (const Wrong& w : wrong) {
        EXPECT_EQ(run(w.args, out, err), 2) << w.says;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(w.says), std::string::npos) << err;
    }
}

// The built-in Bible, as the app ships it.
class BuiltInBibleSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static backend::FileResources resources(backend::builtinResourceDirs());
        static testing::CollectingLog log;
        scripture_ = new Scripture(resources, testing::xml(), log);
        if (!scripture_->bible()) return;
        auto built = BibleSearch::build(*scripture_->bible());
        if (built) search_ = new BibleSearch(std::move(*built));
    }
    static void TearDownTestSuite() {
        delete search_;
        delete scripture_;
    }
    static Scripture* scripture_;
    static BibleSearch* search_;
};
Scripture* BuiltInBibleSearch::scripture_ = nullptr;
BibleSearch* BuiltInBibleSearch::search_ = nullptr;

TEST_F(BuiltInBibleSearch, FindsTheVersesOfEachKindOfQuery) {
    ASSERT_TRUE(search_) << "no built-in Bible";
    EXPECT_GT(search_->verseCount(), 30000u);
    // Letter case and accents aside: the same verses however the word is typed.
    const auto jehova = refs(*search_, "Jehová");
    EXPECT_GT(jehova.size(), 5000u);
    EXPECT_EQ(refs(*search_, "JEHOVA"), jehova);
    EXPECT_EQ(refs(*search_, "jehova"), jehova);
    // A phrase and a word: in Genesis and in John, and nowhere else written so; John 1:2 has them as close
    // as Genesis 1:1 does, John 1:1 farther apart.
    EXPECT_EQ(refs(*search_, "\"en el principio\" Dios"), (Refs{"1.1.1", "43.1.2", "43.1.1"}));
    // Whole words: "principi" is no word of this Bible.
    EXPECT_EQ(refs(*search_, "principi"), Refs{});
    // Every word: the verse that has them as typed leads.
    const auto love = refs(*search_, "Dios es amor");
    ASSERT_FALSE(love.empty());
    EXPECT_EQ(love.front(), "62.4.8");  // 1 John 4:8
    EXPECT_EQ(refs(*search_, "xyzzy amor"), Refs{});
}

TEST_F(BuiltInBibleSearch, GivesTheVersesTextAsTheReaderShowsIt) {
    ASSERT_TRUE(search_);
    const auto hits = search_->find("\"de tal manera amó Dios al mundo\"");
    ASSERT_EQ(hits.size(), 1u);
    const VerseMatch m = search_->match(hits, 0);
    EXPECT_EQ(m.book, 43);
    EXPECT_EQ(m.chapter, 3);
    EXPECT_EQ(m.verse, 16);
    EXPECT_EQ(m.text, scripture_->verse(43, 3, 16));
    ASSERT_EQ(m.spans.size(), 1u);
    EXPECT_EQ(m.text.substr(m.spans[0].begin, m.spans[0].end - m.spans[0].begin), "de tal manera amó Dios al mundo");
}

}  // namespace
}  // namespace quorane
