// The data hub at start-up and across a reset, on prepared data folders.
#include <gtest/gtest.h>

#include <fstream>

#include "app_script.h"
#include "../records/record_test_support.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// Uses EXPECT, so a failed run does not stop the test; the last output line goes into the message
// to show where the script ended.
void expectOk(const AppRun& r) { EXPECT_EQ(r.status, 0) << r.last(); }

// The file is gone from its place and waits aside as NAME.damaged-...
bool keptAside(const DataFolder& data, const std::string& name) {
    // rfind with position 0 matches only at the start of the name, so this is a "begins with"
    // test. The time after ".damaged-" is not compared.
    bool kept = false;
    for (auto& e : std::filesystem::directory_iterator(data.path()))
        kept = kept || e.path().filename().string().rfind(name + ".damaged-", 0) == 0;
    return kept && !data.exists("/" + name);
}

// The index counts from 1: 10 March 2025 is 31 + 28 + 10 = 69, and the last day of the leap year
// 2024 is 366.
TEST(Hub, DayIndexIsTheDayOfTheYear) {
    struct Case {
        const char* now;
        int idDia;
    } cases[] = {{"2025-01-01T00:00:00", 1}, {"2024-12-31T23:59:59", 366}, {"2025-12-31T12:00:00", 365},
                 {"2025-03-10T14:20:00", 69}};
    for (const Case& c : cases) {
        DataFolder data;
        AppRun r = runApp(std::string("now ") + c.now + "\nstart\nexpect hub /idDia " + std::to_string(c.idDia) + "\n",
                          data.path());
        expectOk(r);
    }
}

TEST(Hub, FirstRunWithNoFiles) {
    DataFolder data;
    AppRun r = runApp(R"(start
expect hub /Jejuando false
expect hub /Relogio false
expect hub /ViewStory "0001-01-01T00:00:00.0000000"
expect hub /hubs 1
expect files /Fotos/Livro/ /files []
wait 3.6
expect get NewStory /active true
)",
                      data.path());
    expectOk(r);
    // The start makes these folders even when the script never opens the screens that use them,
    // but it does not make Sons/Explorer.
    for (const char* folder : {"/Fotos/Livro", "/Fotos/Metas", "/Sons/Meditation"})
        EXPECT_TRUE(std::filesystem::is_directory(data.path() + folder)) << folder;
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/Sons/Explorer"));
}

// The end is exclusive: at 12:00:00 the fast is over, one second earlier it still runs. Both runs
// use the same folder, so the first one must leave the record of the ended fast in place for the
// second.
TEST(Hub, AFastEndingExactlyNowIsNotRunning) {
    DataFolder data;
    JejumManager fast;
    fast.Inicio = DateTime::local(2025, 3, 10, 2, 0, 0);
    fast.Termino = DateTime::local(2025, 3, 10, 12, 0, 0);
    fast.horas = 10;
    fast.totalJejum = 1;
    fast.totalHoras = 10;
    data.write("/Jejum.dat", fast);
    expectOk(runApp("now 2025-03-10T12:00:00\nstart\nexpect hub /Jejuando false\n", data.path()));
    expectOk(runApp("now 2025-03-10T11:59:59\nstart\nexpect hub /Jejuando true\nwait 3.6\nexpect get btnJejum /active true\n",
                    data.path()));
}

TEST(Hub, ThePrayerClockDayComesTheDayAfterItWasSetUp) {
    DataFolder data;
    RelogioList clock;
    clock.Proposito.intervalo = 3;
    // Midnight at the start of 11 March: at 22:00 on the 10th the day has not come, at 06:00 on
    // the 11th it has.
    clock.Proposito.data = DateTime::local(2025, 3, 11);
    clock.Proposito.nomes = std::vector<OptString>(8, OptString("Família"));
    clock.Proposito.check = std::vector<bool>(8, false);
    data.write("/relogio.dat", clock);
    expectOk(runApp("now 2025-03-10T22:00:00\nstart\nexpect hub /Relogio false\n", data.path()));
    expectOk(runApp("now 2025-03-11T06:00:00\nstart\nexpect hub /Relogio true\nwait 3.6\nexpect get btnRelogio /active true\n",
                    data.path()));
}

// The stored story date is the same day as the script's clock, so NewStory stays off; on a first
// run, with the date at year 1, it is on.
TEST(Hub, GeneralRecordGivesTransitionsAndTheStoryDate) {
    DataFolder data;
    Geral g;
    g.ViewStory = DateTime::local(2025, 3, 10);
    g.Transitions = false;
    data.write("/Manager.dat", g);
    expectOk(runApp(R"(now 2025-03-10T20:00:00
start
expect hub /Transition false
expect hub /ViewStory "2025-03-10T00:00:00.0000000"
wait 3.0
expect scene /scene "Home"
expect get NewStory /active false
)",
                    data.path()));
}

// What is stored is the day at midnight, not the moment of viewing. One second into 11 March the
// stored 10 March is an earlier day, so ViewStory offers the story again, and opening it moves the
// record on.
TEST(Hub, TheStoryIsRecordedOncePerDay) {
    DataFolder data;
    expectOk(runApp(R"(now 2025-03-10T08:00:00
start
wait 3.6
call AbrirStory
expect get NewStory /active false
expect record /Manager.dat /ViewStory "2025-03-10T00:00:00.0000000"
now 2025-03-11T00:00:01
call ViewStory
expect get NewStory /active true
call AbrirStory
expect record /Manager.dat /ViewStory "2025-03-11T00:00:00.0000000"
)",
                    data.path()));
}

TEST(Hub, ResetLeavesOneHubWithTheSurvivorsValuesAndTheReadingProgress) {
    DataFolder data;
    Read progress;
    progress.lista = std::vector<std::int32_t>{0, 3, 4};
    data.write("/Leitura.dat", progress);
    JejumManager fast;
    // Far beyond the script's clock, so the fast is running before the reset and its end
    // afterwards can only come from the reset.
    fast.Termino = DateTime::local(2030, 1, 1);
    data.write("/Jejum.dat", fast);
    MomentPray pray;
    pray.total = 3;
    data.write("/Oracao.dat", pray);
    // Transition and language are changed before Restaurar and must outlive it, while the fasting
    // and prayer records are deleted and the reading list stays. The index 1 in pushInits is the
    // second entry, so push is set up again after the reset with the same id.
    expectOk(runApp(R"(now 2025-03-10T08:00:00
env QUORANE_PUSH_APP_ID 0d7c4e1a-3b9f-4a62-8e15-c2f6a9b0d473
start
expect hub /Jejuando true
wait 3.6
call SetTransition
call TrocarIdioma
call Restaurar
expect scene /scene "Intro"
expect hub /hubs 1
expect hub /Jejuando false
expect hub /Transition false
expect hub /idIdioma 1
expect record /Oracao.dat /exists false
expect record /Jejum.dat /exists false
expect record /Leitura.dat /lista [0,3,4]
expect system /pushInits/1 "0d7c4e1a-3b9f-4a62-8e15-c2f6a9b0d473"
wait 3.0
expect scene /scene "Home"
expect get btnJejum /active false
)",
                    data.path()));
    EXPECT_TRUE(data.exists("/Leitura.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(data.path() + "/Fotos/Livro"));
}

TEST(Hub, ADamagedRecordIsKeptAsideAndTheAppGoesOn) {
    DataFolder data;
    {
        // Written directly because DataFolder::write can only produce valid records. The inner
        // block closes the stream, so the text is on disk before the app starts.
        std::ofstream f(data.path() + "/Manager.dat", std::ios::binary);
        f << "not a record at all";
    }
    AppRun r = runApp("start\nexpect hub /Transition true\nwait 3.6\nexpect scene /scene \"Home\"\n", data.path());
    expectOk(r);
    EXPECT_TRUE(keptAside(data, "Manager.dat"));
}

// The two files end differently: the clock is read at the start and must be moved aside, while for
// the diary the test asks only that its screen opens with no notes.
TEST(Hub, SmallFilesThatClaimTooMuchNeitherStopTheAppNorComeBack) {
    // A prayer clock that would need far more memory than the budget of its size, and a diary whose list
    // claims two billion notes in a run of nulls: the app starts, the clock goes aside, the diary opens empty.
    DataFolder data;
    // The fixtures are written byte for byte, since the serializer would not produce such files
    // from a record.
    for (const auto& [name, fixture] : {std::pair{"/relogio.dat", "crafted_relogio_shared_string.hex"},
                                        std::pair{"/Notas.dat", "crafted_notas_null_run.hex"}}) {
        const platform::Bytes bytes = records_test::hexStream(fixture);
        std::ofstream f(data.path() + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    AppRun r = runApp(R"(now 2024-06-01T08:00:00
start
expect hub /Relogio false
wait 3.6
expect scene /scene "Home"
call CarregaCena "Diario"
wait 1.7
expect get parent /children 0
expect get noData /active true
)",
                      data.path());
    expectOk(r);
    EXPECT_TRUE(keptAside(data, "relogio.dat"));
}

}  // namespace
}  // namespace quorane
