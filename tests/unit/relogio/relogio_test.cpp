// The prayer clock opened on a saved clock: the face on, before and after the clock's day, marking a slot,
// and deleting the clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "../core/app_script.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// Colours of the screen set-up, as the script driver prints them.
constexpr const char* kFeito = "[0.305882,0.552941,0.415686,1]";
// The dot of a slot left behind unmarked, and of the connector that follows it. At 14:20 the 0h
// and 12h slots show it, while the marked 6h slot shows kFeito.
constexpr const char* kFalha = "[0.760784,0.329412,0.415686,1]";
// Worn by the card and the dot of the slot that can be marked now. Marking it turns the dot to
// kFeito and the card back to kUnselect, so the two no longer match afterwards.
constexpr const char* kSelect = "[1,0.956863,0.870588,1]";
// The plain colour: the dot of a slot still to come, and a card that is not the current one.
constexpr const char* kUnselect = "[1,1,1,1]";

// A 6-hour clock for 11 March (slots 0h, 6h, 12h, 18h) with 6h marked.
RelogioList clockOf11March(int intervalo = 6, std::vector<bool> check = {false, true, false, false}) {
    // The length of `check` decides how many slots the clock has, so a caller who changes
    // `intervalo` must pass flags to match: 4 for 6 hours, 24 for 1 hour, 4 for 5 hours (0h, 5h,
    // 10h, 15h). The day is fixed, so the `now` a test picks is what puts it before, on or after
    // the clock's day.
    RelogioList l;
    l.Proposito.intervalo = intervalo;
    l.Proposito.data = DateTime::local(2025, 3, 11);
    std::vector<OptString> nomes;
    // One numbered name for each flag keeps the two lists the same length and lets a test tell
    // from the text which slot a box shows.
    for (std::size_t i = 0; i < check.size(); ++i) nomes.emplace_back("Propósito " + std::to_string(i));
    l.Proposito.nomes = nomes;
    l.Proposito.check = check;
    return l;
}

// Opens the clock at `now` (transitions off, so the switch lands at once) and runs the checks.
AppRun openClockAt(DataFolder& data, const std::string& now, const std::string& checks) {
    // The whole script runs before this returns, so the clock file must already be in `data`.
    // `checks` is appended as it stands and must be made of whole lines, each with its own
    // newline. Nothing waits between the scene change and the first check, so the face is read
    // practically at `now`.
    return runApp("now " + now + "\nstart\nwait 3.6\ncall SetTransition\ncall CarregaCena \"PropositoRelogio\"\n"
                  "expect scene /scene \"PropositoRelogio\"\n" + checks,
                  data.path());
}

// These four helpers address a slot's parts by child index, so they depend on the order of the
// children in the scene. For slot 2 the dot is parentBoxes/2/0/0 and the card parentBoxes/2/1/0.
std::string dot(int slot) { return "parentBoxes/" + std::to_string(slot) + "/0/0"; }
std::string connector(int slot) { return "parentBoxes/" + std::to_string(slot) + "/0/1"; }
std::string card(int slot) { return "parentBoxes/" + std::to_string(slot) + "/1/0"; }
// The button is the card's first child, so for slot 2 this gives parentBoxes/2/1/0/0; if the card
// moves, only card() has to change.
std::string action(int slot) { return card(slot) + "/0"; }

// At 14:20 the slots 0h, 6h and 12h have begun, so the count is 3, the next hour is 3 x 6 = 18h
// and the ring is filled 3/4 = 0.75. The 12h slot has already lost its button and counts as
// failed. The last slot has no connector, and the box after it is switched off.
TEST(Relogio, TheClocksDayAt1420CountsThePastSlots) {
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    AppRun r = openClockAt(data, "2025-03-11T14:20:00",
                           "expect field count /value 3\n"
                           "expect get " + dot(0) + " /color " + kFalha + "\n"
                           "expect get " + connector(0) + " /color " + kFalha + "\n"
                           "expect get " + dot(1) + " /color " + kFeito + "\n"
                           "expect get " + dot(2) + " /color " + kFalha + "\n"
                           "expect get " + dot(3) + " /color " + kUnselect + "\n"
                           "expect get " + connector(3) + " /active false\n"
                           "expect get " + action(2) + " /active false\n"
                           "expect get parentBoxes/4 /active false\n"
                           "expect get parentBoxes/3 /name \"3\"\n"
                           "expect get parentBoxes/3/1/0/1/0 /text \"18h\"\n"
                           "expect get parentBoxes/3/1/0/1/1 /text \"Propósito 3\"\n"
                           "expect get Radial /fill 0.75\n"
                           "expect get HoraRelogioTxt /text \"18h\"\n"
                           "expect get DataRelogioTxt /text \"11/03\"\n"
                           "expect get AreaCheckCircle /active false\n"
                           "expect anim PainelAcabou /bools/Open false\n"
                           "expect anim painelCriar /bools/On false\n"
                           "expect hub /Relogio true\n");
    EXPECT_EQ(r.status, 0) << r.last();
}

// At 12:10 only 0h and 6h are behind, so the count starts at 2 and the face names 12h. The current
// slot joins the count only once it is marked: the count goes to 3 and the face to 18h without the
// time moving.
TEST(Relogio, MarkingTheCurrentSlotSavesItAndMovesTheNextHour) {
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    AppRun r = openClockAt(data, "2025-03-11T12:10:00",
                           "expect field count /value 2\n"
                           "expect get " + action(2) + " /active true\n"
                           "expect get " + action(1) + " /active false\n"
                           "expect get " + card(2) + " /color " + kSelect + "\n"
                           "expect get " + dot(2) + " /color " + kSelect + "\n"
                           "expect get HoraRelogioTxt /text \"12h\"\n"
                           "tap " + action(2) + "\n"
                           "expect field idAtual /value 2\n"
                           "expect anim PainelOrar /bools/Open true\n"
                           "tap btnApenasMarcar\n"
                           "expect record /relogio.dat /Proposito/check [false,true,true,false]\n"
                           "expect anim PainelOrar /bools/Open false\n"
                           "expect get toastAnim/0 /text \"Oração feita\"\n"
                           "expect get toastAnim/1 /text \"Graças a Deus!\"\n"
                           "expect field count /value 3\n"
                           "expect get HoraRelogioTxt /text \"18h\"\n"
                           "expect get " + action(2) + " /active false\n"
                           "expect get " + dot(2) + " /color " + kFeito + "\n"
                           "expect get " + card(2) + " /color " + kUnselect + "\n");
    EXPECT_EQ(r.status, 0) << r.last();
}

// A mark that cannot be written (a full disk) says why and leaves the panel open; marking again once there is
// room saves it.
TEST(Relogio, AMarkThatCannotBeSavedSaysSoAndIsSavedNextTime) {
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    // While the disk is full the mark is already set in memory but not in the file, so the two
    // differ on purpose: `lista` has slot 2 true and the record still has it false. The panel has
    // to stay open, since the second tap on the same button is what writes the mark.
    AppRun r = openClockAt(data, "2025-03-11T12:10:00",
                           "tap " + action(2) + "\n"
                           "disk full on\n"
                           "tap btnApenasMarcar\n"
                           "expect get toastAnim/0 /text \"Atenção\"\n"
                           "expect get toastAnim/1 /text \"Não foi possível salvar: o disco está cheio\"\n"
                           "expect anim PainelOrar /bools/Open true\n"
                           "expect record /relogio.dat /Proposito/check [false,true,false,false]\n"
                           "expect field lista /value/Proposito/check [false,true,true,false]\n"
                           "disk full off\n"
                           "tap btnApenasMarcar\n"
                           "expect get toastAnim/1 /text \"Graças a Deus!\"\n"
                           "expect record /relogio.dat /Proposito/check [false,true,true,false]\n"
                           "expect anim PainelOrar /bools/Open false\n");
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Relogio, PrayingForTheCurrentSlotSavesItAndOpensTheSanctuary) {
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    // 18:59 is the last minute of the 18h slot's hour, and the slot must still offer its button.
    // The record is checked along with the scene change because leaving for the sanctuary must not
    // lose the mark.
    AppRun r = openClockAt(data, "2025-03-11T18:59:00",
                           "tap " + action(3) + "\n"
                           "tap btnOrarAgora\n"
                           "expect record /relogio.dat /Proposito/check [false,true,false,true]\n"
                           "expect scene /scene \"Santuario\"\n");
    EXPECT_EQ(r.status, 0) << r.last();
}

// The face is complete once the last slot is marked or every slot is behind.
TEST(Relogio, TheFaceCompletesWithTheLastSlotOrWhenEverySlotIsBehind) {
    struct Case {
        const char* what;
        RelogioList clock;
        const char* now;
        int count;
    };
    // The 1-hour model has 24 slots, so index 23 is the 23h slot. The others stay unmarked to show
    // that completion does not ask for every mark.
    std::vector<bool> lastMarked(24, false);
    lastMarked[23] = true;
    // In the first case 23 slots are behind and the current one is marked, which makes 24. In the
    // second the slots are 0h, 5h, 10h and 15h, and a next hour of 4 x 5 = 20h has no slot, so at
    // 21:00 the count stops at 4 although 5h and 15h were missed.
    const Case cases[] = {
        {"1-hour model, 23h marked", clockOf11March(1, lastMarked), "2025-03-11T23:30:00", 24},
        {"5-hour model, 20h belongs to no slot", clockOf11March(5, {true, false, true, false}), "2025-03-11T21:00:00",
         4},
    };
    // Each case gets its own folder, so the clock of one is not found by the next. The hub still
    // reports the clock as on, because a complete face does not end the clock's day.
    for (const Case& c : cases) {
        DataFolder data;
        data.write("/relogio.dat", c.clock);
        AppRun r = openClockAt(data, c.now,
                               "expect field count /value " + std::to_string(c.count) + "\n"
                               "expect get Radial /fill 1\n"
                               "expect get HoraRelogioTxt /text \"\"\n"
                               "expect get DataRelogioTxt /text \"\"\n"
                               "expect get AreaTextoCircle /active false\n"
                               "expect get AreaCheckCircle /active true\n"
                               "expect hub /Relogio true\n");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.last();
    }
}

// The date decides here, not the hour: at 08:00 on the clock's own day only 0h and 6h would have
// begun, yet a day later the ring is full and the 18h slot shows as failed. Slot 1 keeps its mark.
TEST(Relogio, TheDayAfterShowsTheFinishedClock) {
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    AppRun r = openClockAt(data, "2025-03-12T08:00:00",
                           "expect anim PainelAcabou /bools/Open true\n"
                           "expect get TextPainelAcabou /text "
                           "\"Seu último <b>relógio de oração</b> foi finalizado em 11/03\"\n"
                           "expect get Radial /fill 1\n"
                           "expect get AreaCheckCircle /active true\n"
                           "expect get " + dot(0) + " /color " + kFalha + "\n"
                           "expect get " + dot(1) + " /color " + kFeito + "\n"
                           "expect get " + dot(3) + " /color " + kFalha + "\n"
                           "expect get " + action(3) + " /active false\n"
                           "expect hub /Relogio false\n");
    EXPECT_EQ(r.status, 0) << r.last();
}

// After the deletion the screen holds a fresh clock in memory: 6 hours, no marks, and dated 13
// March, the day after `now`. It is not a saved clock, so the record must stay absent while
// `lista` has values.
TEST(Relogio, DeletingRemovesTheFileCancelsTheRemindersAndShowsTheWizard) {
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    AppRun r = openClockAt(data, "2025-03-12T08:00:00",
                           "wait 0.3\n"
                           "tap btnApagarRelogio\n"
                           "expect anim PainelDelete /bools/Open true\n"
                           "tap btnConfirmDelete\n"
                           "expect record /relogio.dat /exists false\n"
                           "expect notifications /cancelAll 0\n"
                           "expect notifications /pending []\n"
                           "expect anim PainelDelete /bools/Open false\n"
                           "expect anim PainelAcabou /bools/Open false\n"
                           "expect anim painelCriar /bools/On true\n"
                           "expect anim Abas /ints/idAba 0\n"
                           "expect field lista /value/Proposito/intervalo 6\n"
                           "expect field lista /value/Proposito/data \"2025-03-13T00:00:00.0000000\"\n"
                           "expect field lista /value/Proposito/check [false,false,false,false]\n"
                           "expect hub /Relogio false\n");
    EXPECT_EQ(r.status, 0) << r.last();
    // Looked up again in the folder once the run is over, so the fresh clock being written back
    // after the script's own check would show too.
    EXPECT_FALSE(data.exists("/relogio.dat"));
}

// A clock that starts tomorrow makes Home show its shortcut only from the next start on that day.
TEST(Relogio, TheHubKnowsTheClocksDayAtTheNextStart) {
    // The same file serves both starts: at 22:00 on the 10th its day has not come, at 07:00 on the
    // 11th it has. Both the hub's flag and the Home button are checked, as the button follows the
    // flag.
    DataFolder data;
    data.write("/relogio.dat", clockOf11March());
    AppRun r = runApp(R"(now 2025-03-10T22:00:00
start
wait 3.6
expect hub /Relogio false
expect get btnRelogio /active false
now 2025-03-11T07:00:00
restart
wait 3.6
expect hub /Relogio true
expect get btnRelogio /active true
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// The purposes drawn for a model, read from the clock the wizard builds.
std::vector<std::string> drawnPurposes(const AppRun& r) {
    // Only the lines printed by the script's `field lista` step are read. A purpose that is not a
    // string becomes an empty one rather than being skipped, so the size still equals the number
    // of slots and a test can spot the gap.
    std::vector<std::string> out;
    for (const auto& line : r.lines)
        if (line.contains("field") && line["field"] == "lista")
            for (const auto& n : line["value"]["Proposito"]["nomes"]) out.push_back(n.is_string() ? n.get<std::string>() : "");
    return out;
}

// SEED and MODEL are placeholders for wizardScript. The seed is set before the start so that a
// run's draw can be repeated, and the last step prints the clock that drawnPurposes reads.
const char* const kWizardModel = R"(now 2025-03-10T09:00:00
seed SEED
start
wait 3.6
call SetTransition
call CarregaCena "PropositoRelogio"
call SetModelo MODEL
field lista
)";

std::string wizardScript(int seed, int model) {
    // The search is case-sensitive, so the lowercase `seed` command and `SetModelo` are passed
    // over. The lengths 4 and 5 are those of the placeholders; renaming one in the template means
    // changing it here too, or replace throws because nothing is found.
    std::string s = kWizardModel;
    s.replace(s.find("SEED"), 4, std::to_string(seed));
    s.replace(s.find("MODEL"), 5, std::to_string(model));
    return s;
}

TEST(Relogio, TheOneHourModelDrawsTwentyFourDistinctPurposes) {
    // Several seeds are tried because a draw that can repeat a purpose might still come out
    // distinct with one of them.
    for (int seed : {1, 2, 3}) {
        DataFolder data;
        AppRun r = runApp(wizardScript(seed, 1), data.path());
        ASSERT_EQ(r.status, 0) << r.last();
        std::vector<std::string> nomes = drawnPurposes(r);
        ASSERT_EQ(nomes.size(), 24u);
        std::set<std::string> distinct(nomes.begin(), nomes.end());
        EXPECT_EQ(distinct.size(), 24u) << "seed " << seed;
        // Needed beside the size check: a single missing purpose would be one distinct empty text,
        // and the set would still hold 24.
        EXPECT_EQ(distinct.count(""), 0u);
    }
}

// Purpose areas with fewer distinct texts than slots still give every slot a purpose instead of drawing
// for ever.
TEST(Relogio, TooFewPurposeAreasRepeatRatherThanHang) {
    DataFolder data;
    DataFolder overlay;
    std::filesystem::create_directories(overlay.path() + "/text");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the app reads it. Its three areas hold only two distinct texts, against the four slots of
    // the 6-hour model.
    std::ofstream(overlay.path() + "/text/prayer-purposes.xml")
        << "<Areas><area>Família</area><area>Igreja</area><area>Família</area></Areas>";
    AppRun r = runApp(wizardScript(7, 6), data.path(), {overlay.path()});
    ASSERT_EQ(r.status, 0) << r.last();
    std::vector<std::string> nomes = drawnPurposes(r);
    ASSERT_EQ(nomes.size(), 4u);
    // Repeats may begin only when the distinct texts are used up, so the first two slots must hold
    // both, in either order; the remaining two may hold either.
    EXPECT_EQ(std::set<std::string>(nomes.begin(), nomes.begin() + 2), (std::set<std::string>{"Família", "Igreja"}));
    for (auto& n : nomes) EXPECT_TRUE(n == "Família" || n == "Igreja") << n;
}

}  // namespace
}  // namespace quorane
