// The script driver on the runtime's test scenes: queries, expectations, input and its refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "backends/sim/script_driver.h"
#include "test_behaviours.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// One finished run: `status` is what runScript returned, `lines` holds its output parsed as one
// JSON value per line.
struct ScriptRun {
    int status;
    std::vector<nlohmann::json> lines;
};

ScriptRun runText(const std::string& script) {
    Trace t;
    // Behaviours write through this pointer unchecked, so it must be set before the scene loads
    // and cleared before `t` goes out of scope.
    trace = &t;
    BehaviourRegistry registry;
    registerTestBehaviours(registry);
    backend::ScriptOptions options;
    options.sceneOverlay = {QUORANE_TEST_DATA "/scenes"};
    options.firstScene = "Alpha";
    std::istringstream in(script);
    std::ostringstream out;
    ScriptRun r{backend::runScript(in, out, options, registry, {}), {}};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) r.lines.push_back(nlohmann::json::parse(line));
    trace = nullptr;
    return r;
}

TEST(ScriptDriver, QueriesAndExpectationsOnATestScene) {
    ScriptRun r = runText(R"(# comments and blank lines are skipped

now 2025-03-10T14:20:00
start
scene
expect scene /scene "Alpha"
get Counter
tap Go
tap Go
expect get Counter /text "2"
expect field taps /value 2
expect get Slots/1 /name "Slots"
expect get List/0 /text "row"
call Load "Beta"
expect scene /scene "Beta"
)");
    ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back().dump());
    // Just `scene` and `get` print here; passing expectations, taps and calls add no line, which
    // leaves two.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], (nlohmann::json{{"scene", "Alpha"}}));
    EXPECT_EQ(r.lines[1]["text"], "0");
    EXPECT_EQ(r.lines[1]["visible"], true);
    EXPECT_EQ(r.lines[1]["value"], nullptr);
}

TEST(ScriptDriver, RefusedTapsStopTheScript) {
    struct Case {
        const char* path;
        const char* why;
    };
    for (const Case& c : {Case{"Locked", "refuses taps"}, Case{"Hidden", "not visible"},
                          Case{"Behind", "covered by \"Overlay\""}, Case{"Title", "not a control"}}) {
        ScriptRun r = runText(std::string("start\ntap ") + c.path + "\nscene\n");
        EXPECT_EQ(r.status, 1) << c.path;
        ASSERT_EQ(r.lines.size(), 1u) << c.path;
        EXPECT_EQ(r.lines[0]["line"], 2);
        EXPECT_NE(r.lines[0]["error"].get<std::string>().find(c.why), std::string::npos) << r.lines[0].dump();
    }
}

TEST(ScriptDriver, AMismatchPrintsExpectedAndActual) {
    ScriptRun r = runText("start\nexpect get Counter /text \"5\"\nscene\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["line"], 2);
    // Counter starts at "0", so the output shows both sides of the comparison as text.
    EXPECT_EQ(r.lines[0]["expected"], "5");
    EXPECT_EQ(r.lines[0]["actual"], "0");
}

TEST(ScriptDriver, UnknownCommandsAndBadPathsAreErrors) {
    // In turn: a command nobody knows, an element that is not there, a child index past the end,
    // and a `wait` before `start`.
    for (const char* script : {"start\nfly away\n", "start\nget Nowhere\n", "start\nget Slots/7\n", "wait 1\n"}) {
        ScriptRun r = runText(script);
        EXPECT_EQ(r.status, 1) << script;
        ASSERT_FALSE(r.lines.empty());
        EXPECT_TRUE(r.lines.back().contains("error")) << script;
    }
}

TEST(ScriptDriver, WaitsAdvanceTheClockWithFrameTime) {
    // Three seconds at 30 fps are 90 frames, and from 23:59:58 they carry the clock to 00:00:01 on
    // the next day. `anim` gives the single line of output.
    ScriptRun r = runText("fps 30\nnow 2025-01-01T23:59:58\nstart\nwait 3\nanim Panel\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["bools"]["Open"], false);
}

}  // namespace
}  // namespace quorane
