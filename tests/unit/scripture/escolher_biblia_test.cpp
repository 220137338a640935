// The chooser screen with files: the shared test Bible installed from a file becomes the Bible in use at
// once (screen, Home, the verse lookups), a file that is not a Bible changes nothing, and the built-in Bible
// comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../core/app_script.h"

namespace quorane {
namespace {

TEST(EscolherBiblia, InstallsAFileAndGoesBackToTheBuiltInBible) {
    testing::DataFolder data;
    const std::string notABible = data.path() + "-notes.xml";
    std::ofstream(notABible) << "<html><body>notas</body></html>";
    const auto run = testing::runApp(R"(start
wait 4
expect get CardBiblia /active true
call CarregaCena "EscolherBiblia"
wait 1
settle
pick )" + notABible + R"(
tap btnArquivo
settle
expect get ToastTitle /text "Nada foi instalado"
expect get ToastText /text "Este arquivo não é uma Bíblia que o app saiba ler."
expect get AtualTxt /text "Reina Valera 1909 · Español"
wait 0.5
pick )" QUORANE_SHARED R"(/bibles/por-almeida-1819.zefania.xml
tap btnArquivo
expect anim painelProgresso /bools/Open true
settle
expect get ToastTitle /text "Bíblia instalada"
expect get AtualTxt /text "Almeida 1819 (Bíblia Livre) · Português"
call Voltar
wait 1
expect get CardBiblia /active false
call CarregaCena "Leitura"
wait 1
call Abrir @0
expect get parentVerses/0 /text "No princípio criou Deus os céus e a terra."
expect get parentVerses/0/VerseNumber /text "1"
expect get parentVerses/1/VerseNumber /text "2"
call Voltar
call Voltar
wait 1
call CarregaCena "EscolherBiblia"
wait 1
tap btnEmbutida
expect get AtualTxt /text "Reina Valera 1909 · Español"
)", data.path());
    std::filesystem::remove(notABible);
    EXPECT_EQ(run.status, 0) << run.last();
}

TEST(EscolherBiblia, TheOfferOfAPortugueseBibleStaysDismissed) {
    testing::DataFolder data;
    const auto run = testing::runApp(R"(start
wait 4
expect get CardBiblia /active true
call DispensarBiblia
expect get CardBiblia /active false
restart
wait 4
expect get CardBiblia /active false
)", data.path());
    EXPECT_EQ(run.status, 0) << run.last();
}

}  // namespace
}  // namespace quorane
