// The daily story: timing, pause and hold, steps and sharing.
#include <gtest/gtest.h>

#include "app_script.h"

namespace quorane {
namespace {

using namespace quorane::testing;

AppRun story(const std::string& checks) {
    DataFolder data;
    // The story opens one frame before the 0.5 s of the switch end, counted from the tap's frame.
    // 1 January on the fixture resources: the verse is Salmos 2:1, the advice "Ore sem cessar."
    return runApp("now 2025-01-01T08:00:00\nstart\nwait 4.1\ntap btnStory\nwait 0.5\nexpect scene /scene \"Promessas\"\n" +
                      checks,
                  data.path(), {QUORANE_TEST_DATA "/scripture/basic"});
}

TEST(Story, WithoutATouchBothCardsPlayAndHomeComesBack) {
    AppRun r = story(R"(expect get VisorTxt /text "Por que se amotinam as nações?\n\n<b><size=22>Salmos 2:1</size></b>"
wait 2.5
expect get VisorTxt /color/3 0.5033
expect get sliders/0 /value 0.1678
wait 5
expect get VisorTxt /color/3 0.9967
wait 5
expect get VisorTxt /color/3 0.49
wait 2.5
expect field idTexto /value 1
expect get VisorTxt /text "Ore sem cessar."
expect get sliders/0 /value 1
wait 14.9
expect scene /scene "Promessas"
wait 0.7
expect scene /scene "Home"
)");
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Story, AHeldTouchPausesAndShowsTheHoldState) {
    AppRun r = story(R"(wait 2
touch began 540 960
expect field Tempo /value false
hold 0.9 540 960
expect anim TouchAnim /bools/On false
hold 2.1 540 960
expect anim TouchAnim /bools/On true
expect field time /value 2.0167
touch ended 540 960
expect field Tempo /value true
expect anim TouchAnim /bools/On false
touch began 540 960
touch ended 540 960
expect anim TouchAnim /bools/On false
expect field Tempo /value true
)");
    EXPECT_EQ(r.status, 0) << r.last();
}

// Releasing a hold resumes the story on the same card; only a quick tap steps.
TEST(Story, ReleasingAHoldIsNoTap) {
    AppRun r = story(R"(wait 2
touch began 800 960
hold 1.5 800 960
touch ended 800 960
expect field idTexto /value 0
expect field Tempo /value true
touch began 800 960
touch ended 800 960
expect field idTexto /value 1
)");
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Story, StepsAndSharing) {
    AppRun r = story(R"(call Trocar false
expect field idTexto /value 0
call ShareText
expect system /shares/0/text "Por que se amotinam as nações?\n\nSalmos 2:1"
expect get ToastTitle /text "Texto copiado"
expect anim toastAnim /bools/On true
call Trocar true
expect field idTexto /value 1
expect get VisorTxt /text "Ore sem cessar."
expect get VisorTxt /scale [1.0004,1.0004,0]
expect get sliders/0 /value 1
call Trocar false
expect field idTexto /value 0
expect get sliders/1 /value 0
call Trocar true
call Trocar true
wait 0.6
expect scene /scene "Home"
expect get NewStory /active false
)");
    EXPECT_EQ(r.status, 0) << r.last();
}

}  // namespace
}  // namespace quorane
