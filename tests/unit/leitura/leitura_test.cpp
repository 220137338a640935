// The reading screen on small fixture resources: the verses a passage shows, and the read list kept in
// "/Leitura.dat" when it was written by something else or cannot be read.
#include <fstream>

#include <gtest/gtest.h>

#include "../core/app_script.h"

namespace quorane {
namespace {

using namespace quorane::testing;

const char* const kFixtures = QUORANE_TEST_DATA "/scripture/basic";

// Opens the screen with transitions off.
std::string opened(const std::string& checks) {
    return "start\nwait 3.6\ncall SetTransition\ncall CarregaCena \"Leitura\"\nexpect problems /problems []\n" + checks;
}

TEST(Leitura, APassageShowsItsVersesInOrder) {
    struct Case {
        const char* what;
        const char* checks;
    } cases[] = {
        {"two verses", R"(call Abrir @parent/0
expect get TitleTxt /text "As nações"
expect get ReffTxt /text "Salmos 2:1-2"
expect get parentVerses /children 2
expect get parentVerses/0 /text "Por que se amotinam as nações?"
expect get parentVerses/1 /text "Os reis da terra se levantam."
)"},
        {"first and last verse equal", R"(call Abrir @parent/1
expect get ReffTxt /text "João 3:2-2"
expect get parentVerses /children 1
expect get parentVerses/0 /text "Este foi ter com Jesus de noite."
)"},
        // The chapter stays as written in the reference and is read as a number for the lookup; the verses
        // the Bible lacks end the passage with one fallback line.
        {"past the end of the chapter", R"(call Abrir @parent/2
expect get ReffTxt /text "Romanos 05:1-9"
expect get parentVerses /children 3
expect get parentVerses/0 /text "Justificados pela fé, temos paz com Deus."
expect get parentVerses/2 /text "Versículo não encontrado."
)"},
        {"book missing from the list", R"(call Abrir @parent/3
expect get parentVerses /children 1
expect get parentVerses/0 /text "Versículo não encontrado."
)"},
        // Opening one passage after another keeps only the last one's verses.
        {"reopened", R"(call Abrir @parent/0
call Voltar
call Abrir @parent/1
expect anim Abas /ints/Aba 1
expect get parentVerses /children 1
)"},
    };
    for (const Case& c : cases) {
        DataFolder data;
        AppRun r = runApp(opened(c.checks), data.path(), {kFixtures});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.last();
    }
}

TEST(Leitura, AReadListWrittenElsewhereIsStoredInOrderOnceEach) {
    DataFolder data;
    Read progress;
    progress.lista = std::vector<std::int32_t>{3, 1, 3};
    data.write("/Leitura.dat", progress);
    AppRun r = runApp(opened(R"(expect get parent /children 5
expect get parent/0/BoxLido /active false
expect get parent/1/BoxLido /active true
expect get parent/3/BoxLido /active true
call Abrir @parent/3
expect get btnConcluir /interactable false
call Voltar
call Abrir @parent/0
expect get btnConcluir /interactable true
call Check
expect record /Leitura.dat /lista [0,1,3]
expect get parent/0/BoxLido /active true
)"),
                      data.path(), {kFixtures});
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Leitura, AFileThatCannotBeReadIsKeptAsideAndMarkingStartsAnew) {
    DataFolder data;
    std::ofstream(data.path() + "/Leitura.dat", std::ios::binary) << "not a record";
    AppRun r = runApp(opened(R"(expect get parent /children 5
expect get parent/1/BoxLido /active false
call Abrir @parent/1
call Check
expect record /Leitura.dat /lista [1]
expect anim toastAnim /bools/On true
)"),
                      data.path(), {kFixtures});
    EXPECT_EQ(r.status, 0) << r.last();
    bool keptAside = false;
    for (const auto& f : std::filesystem::directory_iterator(data.path()))
        keptAside |= f.path().filename().string().rfind("Leitura.dat.damaged-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

}  // namespace
}  // namespace quorane
