// The marks through a change of Bible, in the app: marks made in an installed Bible stay where the built-in
// one has their verses, are listed apart where it has not (2 Coríntios 13 has 14 verses in the one and 13
// in the other), and all show again once the first Bible is back; the file keeps every mark throughout.
#include <gtest/gtest.h>

#include "../core/app_script.h"

namespace quorane {
namespace {

TEST(Marcadores, MarksThroughAChangeOfBibleAreKeptAndKeptAside) {
    testing::DataFolder data;
    const std::string almeida = QUORANE_SHARED "/bibles/por-almeida-1819.zefania.xml";
    // These steps start from Home and return there, and the text ends with a line break so that
    // the next command can follow directly. The raw literals here carry a delimiter of their own
    // because the script contains a parenthesis followed by a quote, as in the Bible's name, which
    // would end a plain raw literal.
    const std::string install = R"qs(call CarregaCena "EscolherBiblia"
wait 1
settle
pick )qs" + almeida + R"qs(
tap btnArquivo
settle
expect get AtualTxt /text "Almeida 1819 (Bíblia Livre) · Português"
call Voltar
wait 1
)qs";
    // Books, chapters and verses count from 1 but screen children from 0, so verse 14 is
    // parentVersos/13 and verse 16 is parentVersos/15. Colours shift the same way: Cores/0 is
    // stored as cor 1. With the built-in Bible, references take its book names ("Juan 3:16") while
    // the mark set aside still shows the Portuguese text it was made with. At the end the 2
    // Coríntios mark is first in the record but last of three on screen, so the list does not
    // follow the order of the record.
    const auto run = testing::runApp(R"qs(now 2025-03-10T08:30:00
start
wait 4
)qs" + install + R"qs(call CarregaCena "Biblia"
wait 1
call Abrir 47 13 14
wait 3
tap parentVersos/13
tap Cores/0
expect record /Marcadores.dat /marcadores/0/versiculo 14
expect record /Marcadores.dat /marcadores/0/nomeBiblia "Almeida 1819 (Bíblia Livre)"
call Abrir 43 3 16
wait 3
tap parentVersos/15
tap Cores/2
call Voltar
call Voltar
wait 1
expect scene /scene "Home"

call CarregaCena "EscolherBiblia"
wait 1
settle
tap btnEmbutida
expect get AtualTxt /text "Reina Valera 1909 · Español"
call Voltar
wait 1

# The built-in Bible: João 3:16 shows in its colour, 2 Coríntios 13:14 is listed apart with its Bible's name.
call CarregaCena "Biblia"
wait 1
call Abrir 43 3 16
wait 3
expect get parentVersos/15 /color [0.788235,0.866667,0.984314,1]
call Abrir 47 13 1
wait 1
expect get parentVersos /children 13
tap btnMarcadores
wait 1
expect scene /scene "Marcadores"
expect get BibliaTxt /text "Reina Valera 1909"
expect get parentMarcas /children 1
expect get parentMarcas/0/MarcaTopo/MarcaRef /text "Juan 3:16"
expect get tituloFora /active true
expect get parentFora /children 1
expect get parentFora/0/MarcaTopo/MarcaRef /text "2 Corintios 13:14"
expect get parentFora/0/MarcaBiblia /active true
expect get parentFora/0/MarcaBiblia /text "Marcado em Almeida 1819 (Bíblia Livre)"
expect get parentFora/0/MarcaTexto /text "A graça do Senhor Jesus Cristo, e o amor de Deus, e a comunhão do Espírito Santo seja com todos vós. Amém.A Segunda Carta aos Coríntios foi escrita de Filipos, na Macedônia, e enviada por Tito e Lucas."
expect record /Marcadores.dat /marcadores/0/versiculo 14
expect record /Marcadores.dat /marcadores/1/versiculo 16

# A change here leaves the mark kept aside as it is.
tap parentMarcas/0
wait 1
expect scene /scene "Biblia"
tap parentVersos/15
tap btnMarcar
expect record /Marcadores.dat /marcadores/0/versiculo 14
expect record /Marcadores.dat /marcadores/0/cor 1
expect record /Marcadores.dat /marcadores/2/tipo 0
# Back: the list, the reader it was opened from (its chapter, then its books), and Home.
call Voltar
wait 1
expect scene /scene "Marcadores"
call Voltar
wait 1
expect scene /scene "Biblia"
call Voltar
call Voltar
wait 1
expect scene /scene "Home"

# The first Bible back: every mark shows again, none apart.
call CarregaCena "EscolherBiblia"
wait 1
settle
tap Instaladas/0
expect get AtualTxt /text "Almeida 1819 (Bíblia Livre) · Português"
call Voltar
wait 1
call CarregaCena "Marcadores"
wait 1
expect get parentMarcas /children 3
expect get parentFora /children 0
expect get tituloFora /active false
expect get parentMarcas/2/MarcaTopo/MarcaRef /text "2 Coríntios 13:14"
call Voltar
wait 1
call CarregaCena "Biblia"
wait 1
call Abrir 47 13 14
wait 3
expect get parentVersos/13 /color [0.984314,0.890196,0.556863,1]
)qs",
                                     data.path());
    // One status covers the whole sequence, and later steps rely on the marks made earlier, so the
    // last output is the place to look for the step that failed.
    EXPECT_EQ(run.status, 0) << run.last();
}

}  // namespace
}  // namespace quorane
