// The fasting screen reopened while a fast runs.
#include <gtest/gtest.h>

#include "../core/app_script.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// The 4.1 second wait carries the clock from 12:29:56 just past 12:30, five of the ten hours: the
// border is half full and the timer, already under five hours, shows 04:59:59.
TEST(Fasting, ReopenedHalfwayThroughATenHourFast) {
    DataFolder data;
    JejumManager fast;
    fast.Inicio = DateTime::local(2025, 3, 10, 7, 30, 0);
    fast.Termino = DateTime::local(2025, 3, 10, 17, 30, 0);
    // Ten hours are the 36000 seconds expected in totalTime.
    fast.horas = 10;
    // Reopening must leave this count at 4.
    fast.totalJejum = 4;
    fast.totalHoras = 40;
    data.write("/Jejum.dat", fast);
    AppRun r = runApp(R"(now 2025-03-10T12:29:56
start
wait 4.1
expect get btnJejum /active true
call SetTransition
tap btnJejum
expect scene /scene "AlertaJejum"
expect get InicioTxt /text "07:30"
expect get TerminoTxt /text "17:30"
expect field totalTime /value 36000
expect field totalJejum /value 4
expect anim ScreenAnim /bools/Inicio true
expect anim ScreenAnim /bools/Jejuando true
expect get Timer /text "04:59:59"
expect get Border /fill 0.5
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

}  // namespace
}  // namespace quorane
