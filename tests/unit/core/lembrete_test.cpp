// The daily reminder in Home's options: off by default, armed for the next two weeks through the
// notification service with the day's verse or the plan's next passage, re-armed at each start without
// doubling, moved with its time and cancelled when switched off.
#include <gtest/gtest.h>

#include "../core/app_script.h"
#include "core/lembrete_diario.h"

namespace quorane {
namespace {

using namespace quorane::testing;

const char* const kOpenPanel = R"(start
wait 4
call SetAba 1
wait 1
tap OptLembrete
wait 0.5
)";

TEST(Lembrete, OffByDefaultThenArmedAndCancelled) {
    DataFolder data;
    AppRun r = runApp(std::string("now 2025-03-10T07:00:00\n") + kOpenPanel + R"(expect get LembreteValor /text "Desligado"
expect notifications /pending []
tap btnLembreteAtivo
expect settings /LembreteDiario/value 1
expect get LembreteValor /text "08:00"
expect notifications /pending/0/tag "lembrete"
expect notifications /pending/0/title "Versículo do dia"
expect notifications /pending/0/fireTime "2025-03-10T08:00:00.0000000"
expect notifications /pending/13/fireTime "2025-03-23T08:00:00.0000000"
expect notifications /pending/14 null
tap btnHoraMais
expect get HorarioTxt /text "08:30"
expect notifications /pending/0/fireTime "2025-03-10T08:30:00.0000000"
expect notifications /pending/14 null
tap btnLembreteAtivo
expect settings /LembreteDiario/value 0
expect notifications /pending []
expect get LembreteValor /text "Desligado"
call EscolherIdioma 1
expect get LembreteValor /text "Off"
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// Each reminder names its own day's verse; the one after the day's time is over starts tomorrow.
TEST(Lembrete, NamesEachDaysVerse) {
    DataFolder data;
    AppRun r = runApp(R"(now 2025-03-10T09:00:00
setting int LembreteDiario 1
setting int LembreteHorario 480
start
wait 4
expect notifications /pending/0/fireTime "2025-03-11T08:00:00.0000000"
expect notifications /pending/13 null
)",
                      data.path());
    ASSERT_EQ(r.status, 0) << r.last();
    // Before the day's time, the first reminder is today's: the verse of the day as the hub finds it.
    AppRun texts = runApp(R"(now 2025-03-11T06:00:00
setting int LembreteDiario 1
start
wait 4
hub
notifications
)",
                          data.path());
    ASSERT_EQ(texts.status, 0) << texts.last();
    ASSERT_GE(texts.lines.size(), 2u);
    const auto& hub = texts.lines[texts.lines.size() - 2];
    const auto& pending = texts.lines.back()["pending"];
    ASSERT_TRUE(pending.is_array() && pending.size() == 14) << texts.last();
    const std::string verse = hub["VersiculoDia"];
    const std::string first = pending[0]["text"];
    // "Book C:V — text": the text is the verse of the day before its reference.
    const std::string text = verse.substr(0, verse.find("\n\n"));
    EXPECT_NE(first.find(" — "), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.find(" — ") + 5, 20), text.substr(0, 20)) << first;
    EXPECT_NE(pending[0]["text"], pending[1]["text"]);
}

TEST(Lembrete, ReArmedAtEachStartWithoutDoubling) {
    DataFolder data;
    AppRun r = runApp(std::string("now 2025-03-10T07:00:00\n") + kOpenPanel + R"(tap btnLembreteAtivo
tap btnPlano
expect settings /LembreteConteudo/value 1
expect notifications /pending/0/title "Leitura de hoje"
now 2025-03-11T09:00:00
restart
wait 4
expect notifications /pending/0/fireTime "2025-03-12T08:00:00.0000000"
expect notifications /pending/12/fireTime "2025-03-24T08:00:00.0000000"
expect notifications /pending/13 null
expect notifications /pending/0/title "Leitura de hoje"
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// The plan's reminder names the first passage not yet read.
TEST(Lembrete, NamesThePlansNextPassage) {
    DataFolder data;
    data.write("/Leitura.dat", Read{std::vector<std::int32_t>{0, 1}});
    AppRun r = runApp(R"(now 2025-03-10T07:00:00
setting int LembreteDiario 1
setting int LembreteConteudo 1
start
wait 4
notifications
)",
                      data.path());
    ASSERT_EQ(r.status, 0) << r.last();
    AppRun plan = runApp("start\nwait 3.6\ncall CarregaCena \"Leitura\"\nwait 1\nget parent/2/BoxReff\nget parent/2/BoxTitle\n",
                         data.path());
    ASSERT_EQ(plan.status, 0) << plan.last();
    ASSERT_GE(plan.lines.size(), 2u);
    const std::string reference = plan.lines[plan.lines.size() - 2]["text"];
    const std::string title = plan.lines.back()["text"];
    const auto& pending = r.lines.back()["pending"];
    ASSERT_FALSE(pending.empty()) << r.last();
    EXPECT_EQ(pending[0]["text"], LembreteDiario::encurtado(reference + " — " + title, 180));
}

TEST(Lembrete, SaysSoWhereNothingShows) {
    DataFolder data;
    AppRun r = runApp(std::string("now 2025-03-10T07:00:00\nnotify off\n") + kOpenPanel + R"(tap btnLembreteAtivo
expect get AvisoLembrete /active true
expect get AvisoLembrete /text "Este aparelho não mostra notificações: o lembrete não vai aparecer."
expect notifications /pending []
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Lembrete, ShortenedText) {
    EXPECT_EQ(LembreteDiario::encurtado("curto", 180), "curto");
    EXPECT_EQ(LembreteDiario::encurtado("uma duas três quatro", 14), "uma duas três…");
    EXPECT_EQ(LembreteDiario::encurtado("uma duas três quatro", 12), "uma duas…");
    const std::string accents = "ááááááááá";  // two bytes each: never cut inside one
    EXPECT_EQ(LembreteDiario::encurtado(accents, 5), "áá…");
    EXPECT_EQ(LembreteDiario::horarioTexto(8 * 60 + 30), "08:30");
}

}  // namespace
}  // namespace quorane
