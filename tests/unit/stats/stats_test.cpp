// The statistics screen on prepared records: totals, formats, cultures and the achievements reached.
#include <gtest/gtest.h>

#include "../core/app_script.h"
#include "stats/stats.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// Under an hour the text is in minutes, from an hour on it has hours and two-digit minutes.
// Seconds are dropped, not rounded (9:59:59 stays 09h59), and hours run on past a day, so 26 hours
// are not shown as 2.
TEST(Stats, TimeFormatOfATotal) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{45 * 60, "45 min"}, {30, "0 min"},          {3600 + 5 * 60, "01h05"}, {12 * 3600 + 30 * 60, "12h30"},
                 {26 * 3600 + 10 * 60, "26h10"}, {0, "0 min"}, {9 * 3600 + 59 * 60 + 59, "09h59"}};
    for (const Case& c : cases) EXPECT_EQ(Stats::timeText({c.seconds * kTicksPerSecond}), c.text) << c.seconds;
}

// The culture is set before the app starts, so that the screen's texts are built under it. The
// checks run after the intro and the scene change have had their time.
std::string statsScript(const std::string& culture, const std::string& checks) {
    return "culture " + culture + "\nstart\nwait 3.6\ncall CarregaCena \"Stats\"\nwait 0.6\n" + checks;
}

// Two rules meet here: the fasting count and the achievement texts use a dot for thousands under
// every culture tested, while the prayer count follows the culture. No meditation record is
// written, so its totals must read as zero.
TEST(Stats, TotalsUnderACultureThatGroupsWithAComma) {
    DataFolder data;
    JejumManager fast;
    fast.totalJejum = 1234;
    fast.totalHoras = 150;
    data.write("/Jejum.dat", fast);
    MomentPray pray;
    pray.total = 1234;
    pray.horas = TimeSpan{(26 * 3600 + 10 * 60) * kTicksPerSecond};
    data.write("/Oracao.dat", pray);
    AppRun r = runApp(statsScript("en-US", R"(expect get TotalJejumTxt /text "1.234"
expect get TotalHorasJejumTxt /text "150h"
expect get TotalPray /text "1,234"
expect get TotalHoraPray /text "26h10"
expect get TotalMed /text "0"
expect get TotalHoraMed /text "0 min"
expect get parentPendente/2/0/1 /text "Fazer 1.000 horas de jejum no geral"
expect get parentPendente/2/0/4/1 /text "150 de 1.000 horas"
)"),
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
    // The same data in a second run: the prayer count alone is checked, since it is the one that
    // changes from a comma to a dot.
    AppRun pt = runApp(statsScript("pt-BR", "expect get TotalPray /text \"1.234\"\n"), data.path());
    EXPECT_EQ(pt.status, 0) << pt.last();
}

// The reached achievements come first, and a threshold reads with the Portuguese thousands separator in its
// description as in its progress line ("3.000", never "3000" beside "3.000").
TEST(Stats, AThresholdEqualToTheMeasureIsReached) {
    DataFolder data;
    MomentPray pray;
    // The measures sit exactly on a threshold, so comparing with "greater than" would lose one
    // achievement in each table. Seven prayers reach 1 and 7, sixty minutes reach 10 and 60: four
    // reached.
    pray.total = 7;  // the prayer-count table is 1, 7, 30, 100, 365
    pray.horas = TimeSpan{60 * kTicksPerMinute};  // the minute table is 10, 60, 300 ...
    data.write("/Oracao.dat", pray);
    // An item's name is its place in the full list, kept when the items are split in two groups:
    // minutes start at 00 and prayer counts at 05. So the first pending one is 02, the 300-minute
    // goal, whose bar stands at 60 / 300 = 0.2. Reached items show no progress line.
    AppRun r = runApp(statsScript("pt-BR", R"(expect get parentConcluidos /children 4
expect get parentPendente /children 26
expect get Divisor/0 /active true
expect get Divisor/1 /active true
expect get parentConcluidos/0 /name "00"
expect get parentConcluidos/1 /name "01"
expect get parentConcluidos/2 /name "05"
expect get parentConcluidos/3 /name "06"
expect get parentConcluidos/3/0/1 /text "Fazer 7 orações"
expect get parentConcluidos/2/0/1 /text "Fazer 1 oração"
expect get parentConcluidos/0/0/3/0 /active true
expect get parentConcluidos/0/0/2 /color [0.8784,0.6627,0.2314,1]
expect get parentPendente/0 /name "02"
expect get parentPendente/0/0/2 /color [0.8118,0.7843,0.7373,1]
expect get parentConcluidos/0/0/4 /active false
expect get parentPendente/0/0/4 /active true
expect get parentPendente/0/0/4/1 /text "60 de 300 minutos"
expect get parentPendente/0/0/4/0 /value 0.2
expect get parentPendente/2/0/4/1 /text "60 de 3.000 minutos"
expect get parentPendente/3/0/4/1 /text "7 de 30 orações"
expect get parentPendente/2/0/1 /text "Orar por 3.000 minutos no total"
expect get StatsContent/3 /name "Divisor"
expect get StatsContent/3 /text "Alcançadas"
expect get StatsContent/4 /name "parentConcluidos"
expect get StatsContent/6 /name "parentPendente"
)"),
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

}  // namespace
}  // namespace quorane
