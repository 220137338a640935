// The history of practice: the streaks and the weeks it sums up, its record file, and the one entry each
// prayer session, fast, meditation and breathing exercise adds to it, also when one is cut short.
#include <gtest/gtest.h>

#include "../core/app_script.h"
#include "../records/record_test_support.h"
#include "core/records/record_schema.h"
#include "core/registro_historico.h"
#include "stats/resumo_historico.h"
#include "stats/stats.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// Local time on the hour; nine in the morning stands for cases where just the day matters.
DateTime at(int y, int mo, int d, int h = 9) { return DateTime::local(y, mo, d, h, 0, 0); }

// Keeps the practices in the order they are given, so a case can hand the summary an unsorted
// list. Each is a ten-minute prayer, which leaves the date as the one thing that varies.
std::vector<Pratica> days(std::initializer_list<DateTime> when) {
    std::vector<Pratica> out;
    for (DateTime t : when) out.push_back({t, RegistroHistorico::kOracao, 10});
    return out;
}

// A streak counts calendar days in a row, not practices. The current one may end today or
// yesterday, so a morning without practice does not yet break it: with practice on 7 and 8 March
// it is 0 on the 10th, because the 9th is empty too, while the best stays 2.
TEST(Historico, Streaks) {
    struct Case {
        const char* name;
        std::vector<Pratica> praticas;
        DateTime today;
        int current, best;
    } cases[] = {
        {"nothing yet", {}, at(2025, 3, 10), 0, 0},
        {"across a month end", days({at(2025, 2, 27), at(2025, 2, 28), at(2025, 3, 1), at(2025, 3, 2)}),
         at(2025, 3, 2), 4, 4},
        {"across a year end", days({at(2024, 12, 30), at(2024, 12, 31), at(2025, 1, 1)}), at(2025, 1, 1), 3, 3},
        {"across a leap day", days({at(2024, 2, 28), at(2024, 2, 29), at(2024, 3, 1)}), at(2024, 3, 1), 3, 3},
        {"a missing day breaks it", days({at(2025, 3, 6), at(2025, 3, 7), at(2025, 3, 9), at(2025, 3, 10)}),
         at(2025, 3, 10), 2, 2},
        {"today not yet practised keeps yesterday's", days({at(2025, 3, 8), at(2025, 3, 9)}), at(2025, 3, 10), 2, 2},
        {"two days without practice end it", days({at(2025, 3, 7), at(2025, 3, 8)}), at(2025, 3, 10), 0, 2},
        {"the best is an older run", days({at(2025, 1, 1), at(2025, 1, 2), at(2025, 1, 3), at(2025, 3, 10)}),
         at(2025, 3, 10), 1, 3},
        {"several a day count once, in any order",
         days({at(2025, 3, 10, 21), at(2025, 3, 9, 6), at(2025, 3, 10, 7), at(2025, 3, 9, 23)}), at(2025, 3, 10), 2, 2},
        {"a day runs from midnight to midnight", days({at(2025, 3, 9, 0), at(2025, 3, 9, 23)}), at(2025, 3, 10), 1,
         1},
    };
    for (const Case& c : cases) {
        // Today is passed in rather than read from the clock, which keeps the cases the same on
        // whatever day the tests run.
        const ResumoHistorico r(c.praticas, c.today);
        EXPECT_EQ(r.sequenciaAtual(), c.current) << c.name;
        EXPECT_EQ(r.melhorSequencia(), c.best) << c.name;
    }
}

TEST(Historico, CalendarAndWeeks) {
    // Monday 10 March 2025: the calendar starts on the Sunday eleven weeks before this week's, 22 December.
    std::vector<Pratica> p = {
        {at(2025, 3, 10, 7), RegistroHistorico::kOracao, 20}, {at(2025, 3, 10, 21), RegistroHistorico::kMeditacao, 15},
        {at(2025, 3, 9, 19), RegistroHistorico::kJejum, 720}, {at(2024, 12, 22, 8), RegistroHistorico::kRespiracao, 0},
        {at(2024, 12, 21, 8), RegistroHistorico::kOracao, 30},  // before the calendar
    };
    // Today is given at midnight, yet the practices at 7:00 and 21:00 of that date must count as
    // today's: days are compared by date, not by hour.
    const ResumoHistorico r(p, at(2025, 3, 10, 0));
    EXPECT_EQ(r.primeiroDia(), DateTime::local(2024, 12, 22));
    // Twelve weeks of seven days, each starting on a Sunday. Eleven full weeks lie before this one
    // and Monday is the second day of its week, so today is 77 + 1 = 78.
    EXPECT_EQ(r.indiceDeHoje(), 7 * 11 + 1);
    EXPECT_EQ(r.minutosDoDia(r.indiceDeHoje()), 35);
    // The last week starts on Sunday the 9th, so it joins that day's fast to Monday's two
    // practices: 720 + 20 + 15 = 755. With a kind as second argument the sum takes in that kind
    // alone.
    EXPECT_EQ(r.minutosDaSemana(11), 755);
    EXPECT_EQ(r.minutosDaSemana(11, RegistroHistorico::kJejum), 720);
    EXPECT_TRUE(r.praticou(0));  // a breathing exercise under a minute still marks its day
    EXPECT_EQ(r.minutosDaSemana(0), 0);
    EXPECT_TRUE(r.futuro(r.indiceDeHoje() + 1));
    // The total covers the calendar and nothing older: the 30 minutes of 21 December, one day
    // before its first square, are left out.
    EXPECT_EQ(r.minutosTotais(), 755);
    // Level 0 is kept for days without practice, so a practised day starts at 1 even with zero
    // minutes. That is why the function takes the flag beside the minutes.
    EXPECT_EQ(Stats::nivel(false, 0), 0);
    EXPECT_EQ(Stats::nivel(true, 0), 1);
    EXPECT_EQ(Stats::nivel(true, 35), 3);
    EXPECT_EQ(Stats::nivel(true, 720), 4);
}

// The history has to survive two round trips, binary and JSON, without change. The entry with zero
// minutes is there because short breathing exercises are stored that way.
TEST(Historico, RecordFileRoundTrip) {
    Historico h;
    h.praticas = std::vector<Pratica>{{at(2025, 3, 9, 7), 0, 15}, {at(2025, 3, 9, 19), 1, 720}, {at(2025, 3, 10, 6), 3, 0}};
    NrbfSerializer serializer;
    auto bytes = encodeRecord(serializer, AnyRecord{h});
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    // The bytes the codec writes are those the serializer writes for the record's object graph.
    auto graph = recordToGraph(AnyRecord{h});
    ASSERT_TRUE(graph.ok());
    auto viaGraph = serializer.serialize(*graph);
    ASSERT_TRUE(viaGraph.ok());
    // Two ways of writing the same record must agree to the byte. A change to the field order or
    // types in one of them alone shows up here, even if each could still read its own output.
    EXPECT_EQ(*bytes, *viaGraph);
    auto back = decodeRecord(*bytes);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(std::get<Historico>(*back), h);
    const auto json = recordJson(AnyRecord{h});
    EXPECT_EQ(json["$class"], "Historico");
    EXPECT_EQ(json["praticas"][1]["minutos"], 720);
    // The date is written with seven decimals of a second, the precision of a tick, so that
    // reading it back loses nothing.
    EXPECT_EQ(json["praticas"][1]["data"], "2025-03-09T19:00:00.0000000");
    auto fromJson = recordFromJson(json);
    ASSERT_TRUE(fromJson.ok()) << fromJson.error();
    EXPECT_EQ(std::get<Historico>(*fromJson), h);
}

// Spans round to the nearest minute, with half a minute going up: 89 s is still 1 and 90 s becomes
// 2. Under 30 s the result is 0, and a slightly negative span gives 0 as well.
TEST(Historico, MinutesOfASpan) {
    struct Case {
        std::int64_t seconds;
        std::int32_t minutes;
    } cases[] = {{0, 0}, {29, 0}, {30, 1}, {89, 1}, {90, 2}, {3600, 60}, {-5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RegistroHistorico::minutos(TimeSpan{c.seconds * kTicksPerSecond}), c.minutes) << c.seconds;
}

// The script lines that open a screen from Home once the intro is over.
std::string open(const char* scene) { return std::string("start\nwait 3.6\ncall CarregaCena \"") + scene + "\"\nwait 2.5\n"; }

// The entry is dated by the start of the session: the opening lines wait 3.6 + 2.5 s, hence
// 07:00:06. Its 150 s are 2.5 minutes and round to 3. The second Finish in a row must add nothing,
// while NovaSessao opens a session that gets its own entry.
TEST(Historico, OnePrayerSessionOneEntry) {
    DataFolder data;
    AppRun r = runApp("now 2025-03-10T07:00:00\n" + open("Santuario") + R"(call NoSound
wait 150
call Finish
call Finish
expect record /Historico.dat /praticas/0/tipo 0
expect record /Historico.dat /praticas/0/minutos 3
expect record /Historico.dat /praticas/0/data "2025-03-10T07:00:06.0000000"
call NovaSessao
call NoSound
wait 60
call Finish
wait 4
call Voltar
wait 1
expect record /Oracao.dat /total 2
expect record /Historico.dat /praticas/1/minutos 1
expect record /Historico.dat /praticas/2 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// Ending the same meditation twice must raise neither the total nor the history a second time. The
// 600 s between choosing the sound and ending give the 10 minutes.
TEST(Historico, OneMeditationOneEntry) {
    DataFolder data;
    AppRun r = runApp("now 2025-03-10T21:00:00\n" + open("Meditations") + R"(call SelectSound @parentMusics/0
wait 600
call FinalizarMeditation
call FinalizarMeditation
expect record /Meditation.dat /total 1
expect record /Historico.dat /praticas/0/tipo 2
expect record /Historico.dat /praticas/0/minutos 10
expect record /Historico.dat /praticas/1 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// The whole exercise takes 2 + 5 × 12 = 62 s and rounds to 1 minute. Leaving after 27 s comes just
// past the second breath, at 26 s, which is under half a minute, so that entry has 0 minutes but
// still exists.
TEST(Historico, BreathingEndedOrCutShort) {
    DataFolder data;
    // Five breaths of 12 s after 2 s: the whole exercise, then one left after two breaths by the back control,
    // then one left before its first breath (nothing to count).
    AppRun r = runApp("now 2025-03-10T13:00:00\n" + open("Breathe") + R"(call Iniciar
wait 70
expect field Respirando /value false
expect record /Historico.dat /praticas/0/tipo 3
expect record /Historico.dat /praticas/0/minutos 1
call Iniciar
wait 27
call Voltar
wait 1
expect scene /scene "Home"
expect record /Historico.dat /praticas/1/tipo 3
expect record /Historico.dat /praticas/1/minutos 0
call CarregaCena "Breathe"
wait 1
call Iniciar
wait 1
call Voltar
wait 1
expect record /Historico.dat /praticas/2 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// At 40 s three breaths are complete (2 + 36 = 38 s), so there is something to count when the app
// closes. After the restart the file must hold that exercise once, with no second entry added by
// the new start.
TEST(Historico, BreathingLeftByClosingTheApp) {
    DataFolder data;
    AppRun r = runApp("now 2025-03-10T13:00:00\n" + open("Breathe") + R"(call Iniciar
wait 40
restart
wait 1
expect record /Historico.dat /praticas/0/tipo 3
expect record /Historico.dat /praticas/1 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// A fast as its record file holds it: the end is derived from the start, while the totals are
// passed in and already include this fast.
JejumManager fastOf(DateTime start, int hours, int count, int total) {
    JejumManager f;
    f.Inicio = start;
    f.Termino = start.addHours(hours);
    f.horas = hours;
    f.totalJejum = count;
    f.totalHoras = total;
    return f;
}

// A fast goes into the history once it is over, with the hours the totals count for it: ended early by
// the end button, replaced by a new start, or run to its end while the app was closed.
TEST(Historico, FastsWithTheirRealLength) {
    DataFolder data;
    // This fast ended at 08:00 on the 9th, almost a day before the app opens, so its entry must
    // come from opening the screen. It is dated by its start, not its end.
    data.write("/Jejum.dat", fastOf(DateTime::local(2025, 3, 8, 20, 0, 0), 12, 1, 12));
    // Ending early after 12600 s, or 3.5 hours, counts whole hours: 3 more make the total 12 + 3 =
    // 15, and the entry has 180 minutes. The last fast is replaced after two hours and gets 120.
    // Each start raises the count, from 1 to 4, but the fast still running has no entry, so index
    // 3 is empty.
    AppRun r = runApp("now 2025-03-10T06:00:00\n" + open("AlertaJejum") + R"(expect record /Historico.dat /praticas/0/tipo 1
expect record /Historico.dat /praticas/0/minutos 720
expect record /Historico.dat /praticas/0/data "2025-03-08T20:00:00.0000000"
call IniciarJejum
away 12600
wait 1
call EncerrarJejum
expect record /Jejum.dat /totalHoras 15
expect record /Historico.dat /praticas/1/minutos 180
call Voltar
wait 1
call CarregaCena "AlertaJejum"
wait 1
call IniciarJejum
away 7200
wait 1
call IniciarJejum
expect record /Jejum.dat /totalJejum 4
expect record /Historico.dat /praticas/2/minutos 120
expect record /Historico.dat /praticas/3 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Historico, AFastThatRunsToItsEndOnScreen) {
    DataFolder data;
    // The length is first brought down to one hour. At 3590 + 5 s the fast is still running and
    // there is no history file; ten seconds later it has passed 3600 s and is entered with 60
    // minutes. Opening the screen again finds the finished fast and must not enter it twice.
    AppRun r = runApp("now 2025-03-10T06:00:00\n" + open("AlertaJejum") + R"(call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call IniciarJejum
expect field hour /value 1
away 3590
wait 5
expect record /Historico.dat /exists false
wait 10
expect record /Historico.dat /praticas/0/minutos 60
expect record /Historico.dat /praticas/1 null
call Voltar
wait 1
call CarregaCena "AlertaJejum"
wait 1
expect record /Historico.dat /praticas/1 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// A save that fails keeps the practice: it goes into the file with the next one.
TEST(Historico, ASaveThatFailsLosesNothing) {
    DataFolder data;
    // Twenty seconds are enough for one full breath (2 + 12 = 14 s), so both exercises count. The
    // first cannot reach the file while the disk is full; the second save must write both, in the
    // order they were made.
    AppRun r = runApp("now 2025-03-10T13:00:00\n" + open("Breathe") + R"(disk full on
call Iniciar
wait 20
call Voltar
wait 1
disk full off
call CarregaCena "Breathe"
wait 1
call Iniciar
wait 20
call Voltar
wait 1
expect record /Historico.dat /praticas/0/tipo 3
expect record /Historico.dat /praticas/1/tipo 3
expect record /Historico.dat /praticas/2 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Historico, TheStatisticsShowIt) {
    DataFolder data;
    Historico h;
    // These fall on calendar squares 75, 76 and 77, today being 78. With 20, 45 and 2 minutes
    // stored, the shades expected below also show that the fast is added to square 77.
    h.praticas = std::vector<Pratica>{{at(2025, 3, 7, 7), 0, 20}, {at(2025, 3, 8, 7), 2, 45}, {at(2025, 3, 9, 7), 3, 2}};
    data.write("/Historico.dat", h);
    // The fast that ended on Monday morning is not in the history yet: the statistics count it all the same.
    data.write("/Jejum.dat", fastOf(DateTime::local(2025, 3, 9, 19, 0, 0), 12, 1, 12));
    // The fast began on Sunday the 9th and counts there: 2 + 720 = 722 minutes in the last bar,
    // and today remains without practice, hence the hint. With 65 from the week before, the total
    // is 787 minutes, or 13h07. Showing the statistics must not write the fast into the file, so
    // the record still has three entries.
    AppRun r = runApp("now 2025-03-10T09:00:00\n" + open("Stats") + R"(expect get SequenciaAtualTxt /text "3 dias"
expect get MelhorSequenciaTxt /text "3 dias"
expect get SequenciaDica /text "Pratique hoje para manter a sequência."
expect get Dias /children 84
expect get Dias/78 /borderWidth 5
expect get Dias/79 /active false
expect get Dias/75 /color [0.5961,0.6471,0.8549,1]
expect get Dias/76 /color [0.3922,0.4549,0.7216,1]
expect get Dias/77 /color [0.2471,0.3059,0.549,1]
expect get Barras/11/0 /text "722"
expect get Barras/10/0 /text "65"
expect get Barras/11/2 /text "09/03"
expect get SemanasTotalTxt /text "13h07 nas últimas 12 semanas"
expect record /Historico.dat /praticas/3 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

}  // namespace
}  // namespace quorane
