// The chooser screen with files: the shared test Bible installed from a file becomes the Bible in use at
// once (screen, Home, the verse lookups), a file that is not a Bible changes nothing, and the built-in Bible
// comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../core/app_script.h"
#include "scripture/escolher_biblia.h"

namespace quorane {
namespace {

TEST(EscolherBiblia, InstallsAFileAndGoesBackToTheBuiltInBible) {
    testing::DataFolder data;
    // The suffix goes straight onto the folder's path with no separator, so this name is built
    // beside the folder's and needs its own removal once the run is over.
    const std::string notABible = data.path() + "-notes.xml";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // app opens the file. The content is well-formed markup without any verses, so the refusal
    // expected below has to come from what the file holds.
    std::ofstream(notABible) << "<html><body>notas</body></html>";
    // The script is one string whose line breaks end its commands, with the two picked paths
    // spliced in. The check on the installed Bible's name contains a parenthesis followed by a
    // quote, which would close the raw literal early, so those two characters and the line break
    // come from an ordinary literal between two raw ones. The steps build on each other: the
    // refused file must leave the Reina Valera in use, the installed Bible must survive a switch
    // to the built-in one, and btnFicar must leave it in place before btnRemover takes it away.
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
call CarregaCena "Credits"
wait 1
expect get BibliaCredito /text "Bíblia em uso: Almeida 1819 (Bíblia Livre) · Português, instalada neste aparelho. Seus direitos são os que declaram o módulo ou o arquivo de onde veio.\nTexto bíblico embutido: Reina-Valera 1909 (domínio público)."
call Voltar
wait 1
call CarregaCena "EscolherBiblia"
wait 1
expect get Instaladas /children 1
expect get Instaladas/0/BibliaNome /text "Almeida 1819 (Bíblia Livre)" ")\"\n" R"(expect get Instaladas/0/EmUsoMarca /active true
tap btnEmbutida
expect anim painelEmbutida /bools/Open false
expect get AtualTxt /text "Reina Valera 1909 · Español"
expect get Instaladas /children 1
expect get Instaladas/0/EmUsoMarca /active false
tap almeida-1819-biblia-livre
expect get AtualTxt /text "Almeida 1819 (Bíblia Livre) · Português"
expect get Instaladas/0/EmUsoMarca /active true
tap Instaladas/0/btnRemoverBiblia
expect anim painelEmbutida /bools/Open true
expect get EmbutidaTxt /text "A Bíblia Almeida 1819 (Bíblia Livre), em uso, será removida deste aparelho. Para lê-la de novo, será preciso instalá-la outra vez."
tap btnFicar
wait 0.3
expect anim painelEmbutida /bools/Open false
expect get AtualTxt /text "Almeida 1819 (Bíblia Livre) · Português"
expect get Instaladas /children 1
tap Instaladas/0/btnRemoverBiblia
wait 0.3
tap btnRemover
expect anim painelEmbutida /bools/Open false
expect get AtualTxt /text "Reina Valera 1909 · Español"
expect get Instaladas /children 0
expect get InstaladasTitulo /active false
wait 0.5
tap btnEmbutida
expect get ToastText /text "Ela já está em uso."
expect anim painelEmbutida /bools/Open false
call Voltar
wait 1
expect scene /scene "Home"
expect anim Abas /ints/Aba 1
)", data.path());
    std::filesystem::remove(notABible);
    // The script's checks reach the test only through the exit status; the last output is printed
    // when that status is not 0.
    EXPECT_EQ(run.status, 0) << run.last();
}

// The card is first seen active, so that its later absence means something. The check after the
// restart then shows that the dismissal outlives the running app.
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

// Without a repository the list says so whichever languages it is asked for, and "Tentar de novo" shows
// that it is trying, then what came of it.
TEST(EscolherBiblia, TheUnreachableRepositoryIsSaidInEveryStateAndOnRetry) {
    testing::DataFolder data;
    // Two levels of quoting meet here: the C++ literal turns each escaped sequence into a
    // backslash and a quote, and the script then reads that pair as a quote inside its own quoted
    // text.
    const std::string offline =
        "Sem conexão com o repositório de Bíblias. Toque em \\\"Tentar de novo\\\" ou instale de um arquivo.";
    // The repository address is set before the start and points to a loopback port where normally
    // nothing listens, so the test needs no network. The retry text and the disabled button have
    // to be checked before settle, because they last only while the attempt runs; after it the
    // button is usable again.
    const auto run = testing::runApp(R"(env QUORANE_BIBLE_REPOSITORY http://127.0.0.1:1/none
start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
expect get CatalogoEstado /text ")" + offline + R"("
tap btnLinguas
expect get LinguasTxt /text "Só português"
expect get CatalogoEstado /text ")" + offline + R"("
tap btnLinguas
expect get CatalogoEstado /text ")" + offline + R"("
expect get Catalogo /children 0
tap btnBuscar
expect get CatalogoEstado /text "Tentando de novo…"
expect get btnBuscar /interactable false
settle
expect get CatalogoEstado /text ")" + offline + R"("
expect get ToastTitle /text "Ainda sem a lista"
expect get ToastText /text "Sem conexão com o repositório de Bíblias."
expect get btnBuscar /interactable true
)", data.path());
    EXPECT_EQ(run.status, 0) << run.last();
}

TEST(EscolherBiblia, UserMessagesTellTheRepositoryFailuresApart) {
    struct Case {
        const char* reason;
        const char* says;
    };
    // All three reasons begin alike, so only their endings can tell them apart. The first and the
    // last even share the words "sent no module list": one goes on with an error number and means
    // no connection, the other with "it can read" and means an unusable answer. Matching on the
    // shared words alone would give one of them the wrong message.
    const Case cases[] = {
        {"the repository http://x cannot be reached or sent no module list (error 7)",
         "Sem conexão com o repositório de Bíblias."},
        {"the repository http://x offers no Bible", "O repositório não oferece nenhuma Bíblia."},
        {"the repository http://x sent no module list it can read",
         "O repositório não respondeu com uma lista de Bíblias."},
    };
    for (const Case& c : cases) EXPECT_EQ(EscolherBiblia::userMessage(c.reason), c.says) << c.reason;
}

}  // namespace
}  // namespace quorane
