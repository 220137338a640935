// The reader through a change of Bible: the book names follow the Bible's language, and the place last
// read opens again in the other Bible, the same book, chapter and verse where it has them, the nearest it
// has otherwise.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "../core/app_script.h"
#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/sim/sim_app.h"
#include "core/manager.h"
#include "scripture/biblia.h"
#include "scripture/promessas.h"

namespace quorane {
namespace {

TEST(Biblia, KeepsItsPlaceThroughAChangeOfBible) {
    testing::DataFolder data;
    const auto run = testing::runApp(R"script(start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
pick )script" QUORANE_SHARED R"script(/bibles/por-almeida-1819.zefania.xml
tap btnArquivo
settle
expect get ToastTitle /text "Bíblia instalada"
call Voltar
wait 1
call CarregaCena "Biblia"
wait 1
expect get BibliaNomeTxt /text "Almeida 1819 (Bíblia Livre)"
expect get parentAntigo/17/LivroNome /text "Jó"
expect get parentNovo/3/LivroNome /text "João"
call Abrir 43 3 16
wait 0.2
expect get TituloTxt /text "João 3"
expect get parentVersos/15 /text "Porque Deus amou ao mundo de tal maneira, que deu o seu Filho unigênito; para que todo aquele que nele crê não pereça, mas tenha a vida eterna."
expect field versiculoNoTopo /value 16
call Voltar
call Voltar
wait 1
call CarregaCena "EscolherBiblia"
wait 1
tap btnEmbutida
expect get AtualTxt /text "Reina Valera 1909 · Español"
call Voltar
wait 1
call CarregaCena "Biblia"
wait 1
expect get BibliaNomeTxt /text "Reina Valera 1909"
expect get TituloTxt /text "Juan 3"
wait 0.2
expect field versiculoNoTopo /value 16
expect get parentVersos/15/VersoNumero /text "16"
call Voltar
call Voltar
wait 1
setting string Biblia.Lugar "18:40:24"
call CarregaCena "Biblia"
wait 1
expect get TituloTxt /text "Job 40"
expect get parentVersos /children 19
expect settings /Biblia.Lugar/value "18:40:19"
)script", data.path());
    EXPECT_EQ(run.status, 0) << run.last();
}

// A stored place that is not one (a word, a missing part, a book the Bible lacks) leaves the book list.
TEST(Biblia, AStoredPlaceThatIsNoneOpensTheBooks) {
    for (const char* place : {"João 3", "43:3", "0:1:1", "99:1:1", "43:x:1", ""}) {
        testing::DataFolder data;
        const auto run = testing::runApp(std::string(R"(start
wait 4
setting string Biblia.Lugar ")") + place + R"("
call CarregaCena "Biblia"
wait 1
expect anim Abas /ints/Aba 0
expect get ContinuarCard /active false
expect problems /problems []
)", data.path());
        EXPECT_EQ(run.status, 0) << place << ": " << run.last();
    }
}

// A small Bible (a few books, none of the New Testament) lists what it has; a Bible that cannot be read says
// so, and neither a stored place nor a passage asked for opens anything.
TEST(Biblia, ABibleOfAFewBooksOrNoneThatCanBeRead) {
    struct Case {
        const char* resources;
        int books;
    } cases[] = {{"/scripture/basic", 5}, {"/scripture/broken", 0}};
    for (const auto& c : cases) {
        testing::DataFolder data;
        const auto run = testing::runApp(R"(start
wait 4
setting string Biblia.Lugar "43:3:16"
call CarregaCena "Biblia"
wait 1
expect problems /problems []
expect anim Abas /ints/Aba 0
expect get ContinuarCard /active false
expect get parentAntigo /children )" + std::to_string(c.books) + R"(
expect get parentNovo /children 0
expect get tituloNovo /active false
expect get semBiblia /active )" + (c.books ? "false" : "true") + R"(
call Abrir 1 1 1
call Proximo
call Anterior
)", data.path(), {std::string(QUORANE_TEST_DATA) + c.resources});
        EXPECT_EQ(run.status, 0) << c.resources << ": " << run.last();
    }
}

// Opened straight, before the hub has read the Bible and the day's texts (as a window opened on the screen
// does): the opening frame reads nothing, and the reader opens at the place last read, the story on the verse
// of the day, once the hub's reading has answered.
TEST(Biblia, OpenedBeforeTheBibleIsReadOpensOnceItIs) {
    for (const char* scene : {"Biblia", "Promessas"}) {
        testing::DataFolder data;
        BehaviourRegistry registry;
        registerAppBehaviours(registry);
        backend::SimOptions o;
        o.dataDir = data.path();
        o.resourceDirs = backend::builtinResourceDirs();
        o.sceneDirs = {backend::scenesDir()};
        backend::SimDevice device(o);
        device.settings->setString(Biblia::kLugarSetting, "43:3:16");
        ASSERT_TRUE(device.start(registry, "Intro").ok());
        device.player()->loadScene(scene);
        device.frame(1.f / 60);
        ASSERT_EQ(device.player()->sceneName(), scene);
        const Manager* hub = device.player()->findObjectOfType<Manager>();
        ASSERT_NE(hub, nullptr);
        Element* visor = device.player()->findElement("VisorTxt");
        auto* reader = dynamic_cast<Biblia*>(device.player()->controller());
        if (reader) EXPECT_EQ(reader->livro, 0);
        if (visor) EXPECT_EQ(visor->text(), "");
        for (int i = 0; i < 5; ++i) device.frame(1.f / 60);
        EXPECT_TRUE(hub->dayTextsRead()) << scene;
        if (reader) {
            EXPECT_EQ(reader->livro, 43);
            EXPECT_EQ(reader->capitulo, 3);
            EXPECT_EQ(device.player()->findElement("TituloTxt")->text(), "Juan 3");
        }
        if (visor) EXPECT_EQ(visor->text(), hub->VersiculoDia);
        if (visor) EXPECT_FALSE(hub->VersiculoDia.empty());
        EXPECT_TRUE(device.player()->problems().empty()) << scene;
    }
}

}  // namespace
}  // namespace quorane
