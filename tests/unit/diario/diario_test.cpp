// The diary's box text, its palette set-up, and opening it on notes saved before.
#include <fstream>

#include <gtest/gtest.h>

#include "../core/app_script.h"
#include "records/diario.h"

namespace quorane {
namespace {

using namespace quorane::testing;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(DiarioBoxText, CutAfterFiftyUtf16Units) {
    const std::string a49(49, 'a'), a50(50, 'a'), a51(51, 'a');
    const std::string e49 = std::string(49, 'e');
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"", ""},
        {a49, a49},
        {a50, a50 + "..."},
        {a51, a50 + "..."},
        // Accented letters are one unit each, though two bytes in UTF-8.
        {repeat("é", 51), repeat("é", 50) + "..."},
        // A character outside the basic plane is two units; the cut never splits it.
        {std::string(47, 'e') + "🙏", std::string(47, 'e') + "🙏"},
        {std::string(48, 'e') + "🙏", std::string(48, 'e') + "🙏..."},
        {e49 + "🙏", e49 + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(Diario::boxText(c.text), c.shown) << c.text;
}

TEST(DiarioPalette, ReadsHexAndFloatColoursAndSkipsTheRest) {
    const auto palette = Diario::parsePalette(nlohmann::json::parse(R"([
        {"Primary": "#FF0000", "Secondary": "#00000080"},
        {"Primary": {"r": 0, "g": 0.5, "b": 1}, "Secondary": {"r": 1, "g": 1, "b": 1, "a": 0.25}},
        {"Primary": "not a colour", "Secondary": "#FFFFFF"},
        {"Primary": "#FFFFFF"},
        7
    ])"));
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0].Primary, (Color{1, 0, 0, 1}));
    EXPECT_NEAR(palette[0].Secondary.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(palette[1].Primary, (Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(palette[1].Secondary, (Color{1, 1, 1, 0.25f}));
    EXPECT_TRUE(Diario::parsePalette(nlohmann::json::object()).empty());
}

// Notes written by another version: a null text, a colour the palette lacks. They show in stored order, the
// unknown colour as the first pair, and the search passes over the null text.
TEST(Diario, OpensOnSavedNotesWithNullTextAndUnknownColour) {
    DataFolder data;
    ListaNotas saved;
    saved.notas.emplace();
    saved.notas->push_back(Note{std::string("Primeira"), std::nullopt, 42, DateTime::local(2024, 12, 31, 23, 59)});
    saved.notas->push_back(Note{std::string("Segunda"), std::string("texto"), 1, DateTime::local(2025, 1, 2, 8, 0)});
    data.write("/Notas.dat", saved);
    AppRun r = runApp(R"(now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 0.6
expect anim LoadAnim /bools/Load true
expect get parent /children 0
expect get noData /active false
wait 1.1
expect anim LoadAnim /bools/Load false
expect get parent /children 2
expect get parent/0/0/0 /text ""
expect get parent/0/0/1/0 /text "31/12"
expect get parent/0 /color [1.0,1.0,1.0,1.0]
expect get parent/1/0/1/0 /text "02/01"
type Search "TEXTO"
expect get parent/0 /active false
expect get parent/1 /active true
call AbrirNota @parent/0/0/0
expect field idNota /value 0
expect get Texto /text ""
expect get Data/0/0 /text "31/12 | 23:59"
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// A record file that cannot be decoded is kept aside under the device's date, logged once; the diary opens
// empty and saves afresh.
TEST(Diario, DamagedFileIsKeptAsideAndTheDiaryGoesOn) {
    DataFolder data;
    {
        std::ofstream out(data.path() + "/Notas.dat", std::ios::binary);
        out << "not a record";
    }
    AppRun r = runApp(R"(now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 1.7
log
expect get parent /children 0
expect get noData /active true
call NovaNota
type Titulo "Nova"
call Salvar
expect record /Notas.dat /notas/0/titulo "Nova"
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
    ASSERT_FALSE(r.lines.empty());
    int mentions = 0;
    for (const auto& line : r.lines.front()["lines"])
        if (line.get<std::string>().find("Notas.dat") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1) << r.lines.front().dump();
    bool keptAside = false;
    for (auto& f : std::filesystem::directory_iterator(data.path()))
        keptAside = keptAside || f.path().filename().string().rfind("Notas.dat.damaged-202503102015", 0) == 0;
    EXPECT_TRUE(keptAside);
}

}  // namespace
}  // namespace quorane
