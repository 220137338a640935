// The built-in Bibles follow the app's language (the English one for English, the Spanish one otherwise), the
// credits name the one in use with the rights and the source its module declares, and what a resource says
// of itself survives its conversion.
#include <gtest/gtest.h>

#include "../core/app_script.h"
#include "scripture/aviso_idioma.h"
#include "scripture/bible_import.h"
#include "scripture/scripture.h"
#include "scripture_support.h"

namespace quorane {
namespace {

TEST(BuiltInBibles, TheBibleFollowsTheLanguageAndTheCreditsNameIt) {
    testing::DataFolder data;
    const auto run = testing::runApp(R"(start
wait 4
expect get BibliaTxt /text "Reina Valera 1909 · Español"
call EscolherIdioma 1
expect get BibliaTxt /text "World English Bible · English"
call CarregaCena "Leitura"
wait 1
call Abrir @0
expect get parentVerses/0 /text "In the beginning, God created the heavens and the earth."
call Voltar
call Voltar
wait 1
call CarregaCena "Credits"
wait 1
expect get BibliaCredito /text "Bible in use: World English Bible · English, built into the app."
expect get BibliaLicenca /text "Rights: Public Domain.\nSource: módulo engWEB2015eb do pacote sword-text-web do Debian."
expect get BibliaSobre /active true
call Voltar
wait 1
call EscolherIdioma 2
expect get BibliaTxt /text "Reina Valera 1909 · Español"
call CarregaCena "Credits"
wait 1
expect get BibliaLicenca /text "Derechos: Public Domain.\nFuente: módulo spaRV1909eb do pacote sword-text-sparv do Debian."
)", data.path());
    EXPECT_EQ(run.status, 0) << run.last();
}

TEST(BuiltInBibles, WhatTheResourceSaysOfItselfSurvivesConversion) {
    bible::ImportedBible b;
    b.title = "Teste";
    b.language = "pt";
    b.license = "Domínio público";
    b.source = "arquivo teste.xml";
    b.about = "Uma tradução <livre> & \"antiga\".\nSegunda linha.";
    for (auto& book : b.books) book.chapters = {{std::string("texto")}};
    const std::string xml = bible::toResourceXml(b);
    const auto info = bible::resourceInfo(xml);
    EXPECT_EQ(info.title, "Teste");
    EXPECT_EQ(info.license, "Domínio público");
    EXPECT_EQ(info.source, "arquivo teste.xml");
    EXPECT_EQ(info.about, b.about);
    // The head the build prepares beside a verse table says the same, and the books still read as before.
    EXPECT_EQ(bible::resourceInfo(scripture::resourceHead(xml)).about, b.about);
    auto read = bible::read(testing::xml(), xml);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->license, "Domínio público");
    EXPECT_EQ(bible::toResourceXml(*read), xml);
}

// A note left out between two words that touch it leaves a space; beside punctuation or a space, nothing.
TEST(BuiltInBibles, ANoteBetweenTwoWordsLeavesASpace) {
    struct Case {
        const char* verse;
        const char* text;
    };
    const Case cases[] = {
        {"<w>God</w><note>Elohim</note><w>created</w> the earth.", "God created the earth."},
        {"light<note>n</note>, and", "light, and"},
        {"day <note>n</note>and night", "day and night"},
        {"Deus<note>a</note><note>b</note>criou", "Deus criou"},
        {"fim.<note>n</note>", "fim."},
    };
    for (const Case& c : cases) {
        const std::string osis = std::string(R"(<osis xmlns="http://www.bibletechnologies.net/2003/OSIS/namespace"><osisText>)") +
                                 R"(<div type="book" osisID="Gen"><chapter osisID="Gen.1"><verse osisID="Gen.1.1">)" +
                                 c.verse + "</verse></chapter></div></osisText></osis>";
        auto read = bible::read(testing::xml(), osis);
        ASSERT_TRUE(read) << read.error();
        ASSERT_FALSE(read->books[0].chapters.empty());
        EXPECT_EQ(read->books[0].chapters[0][0].value_or("<none>"), c.text) << c.verse;
    }
}

}  // namespace
}  // namespace quorane

namespace quorane {
namespace {

// While the Bible is in another language than the app's, the reading and the story say so in one line, whose
// tap opens the Bible chooser and comes back.
TEST(BuiltInBibles, TheScreensSayWhenTheTextIsInAnotherLanguage) {
    testing::DataFolder data;
    const auto run = testing::runApp(R"(start
wait 4
call CarregaCena "Leitura"
wait 1
call Abrir @0
expect get AvisoBiblia /active true
expect get AvisoTxt /text "O texto bíblico está em espanhol. Toque aqui para trocar a Bíblia."
tap AvisoBiblia
wait 1
expect scene /scene "EscolherBiblia"
call Voltar
wait 1
expect scene /scene "Leitura"
call Voltar
wait 1
call CarregaCena "Promessas"
wait 1
expect get AvisoBiblia /active true
call Voltar
wait 1
call EscolherIdioma 1
call CarregaCena "Leitura"
wait 1
call Abrir @0
expect get AvisoBiblia /active false
call Voltar
call Voltar
wait 1
call EscolherIdioma 2
call CarregaCena "Promessas"
wait 1
expect get AvisoBiblia /active false
)", data.path());
    EXPECT_EQ(run.status, 0) << run.last();
}

TEST(BuiltInBibles, TheLanguageLineNamesTheLanguageAndTheWayToChangeIt) {
    struct Case {
        const char* bible;
        int app;
        bool repositories;
        const char* line;
    };
    const Case cases[] = {
        {"es", 0, true, "O texto bíblico está em espanhol. Toque aqui para trocar a Bíblia."},
        {"es", 0, false, "O texto bíblico está em espanhol. Toque aqui para instalar uma Bíblia de um arquivo."},
        {"pt", 1, true, "The Bible text is in Portuguese. Tap here to change the Bible."},
        {"en", 2, false, "El texto bíblico está en inglés. Toca aquí para instalar una Biblia desde un archivo."},
        {"de", 0, true, "O texto bíblico está em Deutsch. Toque aqui para trocar a Bíblia."},
        {"pt", 0, true, ""},
        {"", 1, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvisoIdioma::line(c.bible, c.app, c.repositories), c.line) << c.bible << " " << c.app;
}

}  // namespace
}  // namespace quorane
