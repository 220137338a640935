// Operations deduced from their methods: a scene's bindings are checked against the parameters when it
// loads, and a call converts its arguments as controls and scripts give them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "runtime/player.h"

namespace quorane {
namespace {

// Counts every run of Signatures::describe, whichever instance runs it. Nothing sets it back to
// zero between tests, so a test must read it first and compare against that value, not against a
// fixed number.
int describeRuns = 0;

// Exists so that Signatures::describe can list a method belonging to another class. Its Run is
// never expected to be called: the mismatch has to show up as a problem at load.
class Other final : public Behaviour {
    QUORANE_BEHAVIOUR(Other)
public:
    void Run() {}
};

// Records what each operation received, as text.
class Signatures final : public Behaviour {
    QUORANE_BEHAVIOUR(Signatures)
public:
    // Grows in call order until a test clears it, so tests can check the order of calls as well as
    // their values.
    std::vector<std::string> calls;

    // The parameter type decides the conversion, which is done before the method runs: 7.9 arrives
    // here as 7, and a missing argument as 0.
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Ratio(double x) { calls.push_back("Ratio " + std::to_string(x)); }
    void Turn(bool on) { calls.push_back(std::string("Turn ") + (on ? "on" : "off")); }
    void Name(const std::string& s) { calls.push_back("Name " + s); }
    // A pointer parameter may be null. An argument that is not an element, such as the number 1,
    // arrives as null and is recorded as "none".
    void Pick(Element* e) { calls.push_back("Pick " + (e ? e->name : std::string("none"))); }
    // A reference cannot be null, so a call without an element has to fail before it reaches this
    // method, leaving no entry in calls.
    void Need(Element& e) { calls.push_back("Need " + e.name); }
    // Tells a missing argument from a zero: with no argument this records "none", where Count
    // records 0.
    void Maybe(std::optional<int> n) { calls.push_back("Maybe " + (n ? std::to_string(*n) : std::string("none"))); }
    void Pair(int a, std::string b) { calls.push_back("Pair " + std::to_string(a) + " " + b); }
    void Search() { calls.push_back("Search"); }
    // Nothing is recorded until the wait is over, so a caller that looks at calls right after
    // starting this finds it empty.
    Sequence Later() {
        co_await Wait(0.5);
        calls.push_back("Later");
    }

    // The number and types of the parameters come from each method pointer, so changing a
    // signature above also changes what the load check accepts and which conversions a call makes.
    void describe(Reflect& r) override {
        ++describeRuns;
        r.op("Count", &Signatures::Count);
        r.op("Ratio", &Signatures::Ratio);
        r.op("Turn", &Signatures::Turn);
        r.op("Name", &Signatures::Name);
        r.op("Pick", &Signatures::Pick);
        r.op("Need", &Signatures::Need);
        r.op("Maybe", &Signatures::Maybe);
        r.op("Pair", &Signatures::Pair);
        r.op("Search", &Signatures::Search);
        r.op("Later", &Signatures::Later);
        // Takes the raw argument list instead of typed parameters, so it accepts however many
        // arguments are given and records just their count.
        r.op("Anything",
             [](Signatures& s, const Args& a) { s.calls.push_back("Anything " + std::to_string(a.size())); });
        r.op("Foreign", &Other::Run);
    }
};

class OperationTest : public ::testing::Test {
protected:
    // The class is registered before the launch, which needs it to make the scene's controller.
    // The launch must succeed even though the scene holds faulty bindings: those are gathered in
    // problems() and do not stop it.
    void SetUp() override {
        registry.add<Signatures>();
        library = std::make_unique<SceneLibrary>(std::vector<std::string>{QUORANE_TEST_DATA "/scenes"});
        player = std::make_unique<Player>(services, registry, *library);
        ASSERT_TRUE(player->launch("Signatures").ok());
    }
    // Looks up the current controller at each use, as loading a scene can replace it. It may be
    // called only while that controller is a Signatures, since the cast result is dereferenced
    // unchecked.
    Signatures& controller() { return *dynamic_cast<Signatures*>(player->controller()); }
    std::string problems() const {
        std::string all;
        for (auto& p : player->problems()) all += p + "\n";
        return all;
    }

    // Members are destroyed in reverse order, so the player goes before the library, registry and
    // services it was built from. Keep it last.
    platform::Services services;
    BehaviourRegistry registry;
    std::unique_ptr<SceneLibrary> library;
    std::unique_ptr<Player> player;
};

TEST_F(OperationTest, BindingsThatTheOperationCannotTakeAreReportedAtLoad) {
    const std::string all = problems();
    // A field's text counts as one more argument after those written in the binding. That is why
    // "Late", with none of its own, still falls one short of the two that Pair takes.
    const std::vector<std::string> expected = {
        "scene \"Signatures\": Signatures.Foreign is listed with a method of a class it is not of",
        "control \"Few\" (on-tap): Signatures.Pair takes 2 arguments, the control gives 1",
        "control \"Many\" (on-tap): Signatures.Turn takes 1 argument, the control gives 2",
        "control \"Word\" (on-tap): Signatures.Count takes a number as argument 1, not the text \"many\"",
        "control \"Yes\" (on-tap): Signatures.Turn takes true or false as argument 1, not the text \"yes\"",
        "control \"Self\" (on-tap): Signatures.Name takes a text as argument 1, not @self",
        "control \"Number\" (on-tap): Signatures.Pick takes an element as argument 1, not the number 3",
        "control \"Lost\" (on-tap): no element named \"Nowhere\" for @Nowhere",
        "control \"Field\" (on-change): Signatures.Pick takes an element as argument 1, not the field's text",
        "control \"Late\" (on-end-edit): Signatures.Pair takes 2 arguments, the control gives 0 and the field's text",
    };
    // Each message is looked for anywhere in the joined text, so the order of reporting is free.
    // The size check below then rules out extra problems.
    for (const std::string& e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\nin:\n" << all;
    EXPECT_EQ(player->problems().size(), expected.size()) << all;
}

// Calls are more lenient than the load check: "yes" for Turn is reported at load but converts to
// false here, and a surplus third argument to Pair is dropped. Whole numbers become text without
// decimals, so 3 gives "3" while 2.5 gives "2.500000".
TEST_F(OperationTest, ACallConvertsItsArgumentsAsControlsAndScriptsGiveThem) {
    struct Case {
        const char* op;
        std::vector<Arg> args;
        const char* received;
    };
    Element* row = player->findElement("Row");
    const std::vector<Case> cases = {
        {"Count", {Arg::num(7.9)}, "Count 7"},
        {"Count", {Arg::str("12")}, "Count 12"},
        {"Count", {Arg::flag(true)}, "Count 1"},
        {"Count", {}, "Count 0"},
        {"Ratio", {Arg::str("2.5")}, "Ratio 2.500000"},
        {"Turn", {Arg::str("true")}, "Turn on"},
        {"Turn", {Arg::str("yes")}, "Turn off"},
        {"Turn", {Arg::num(2)}, "Turn on"},
        {"Name", {Arg::num(3)}, "Name 3"},
        {"Name", {Arg::num(2.5)}, "Name 2.500000"},
        {"Name", {Arg::flag(false)}, "Name false"},
        {"Pick", {Arg::elem(row)}, "Pick Row"},
        {"Pick", {Arg::num(1)}, "Pick none"},
        {"Maybe", {}, "Maybe none"},
        {"Maybe", {Arg::str("4")}, "Maybe 4"},
        {"Pair", {Arg::num(1), Arg::str("um"), Arg::str("surplus")}, "Pair 1 um"},
        {"Anything", {Arg::num(1), Arg::num(2), Arg::num(3)}, "Anything 3"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a size of one proves this call ran the method exactly
        // once.
        controller().calls.clear();
        auto called = controller().callOperation(c.op, c.args);
        ASSERT_TRUE(called) << c.op << ": " << called.error();
        // Must stop the test on failure, because the next line reads the first entry.
        ASSERT_EQ(controller().calls.size(), 1u) << c.op;
        EXPECT_EQ(controller().calls[0], c.received) << c.op;
    }

    // Removes the entry left by the last case; otherwise the closing check that neither failed
    // call reached a method could not hold.
    controller().calls.clear();
    auto missing = controller().callOperation("Need", {});
    EXPECT_EQ(missing.error(), "Signatures.Need takes an element as argument 1, and none was given");
    EXPECT_EQ(controller().callOperation("Nothing", {}).error(), "Signatures has no operation \"Nothing\"");
    EXPECT_TRUE(controller().calls.empty());
}

TEST_F(OperationTest, ControlsCallThroughTheirBindings) {
    for (const char* name : {"Counted", "Named", "Itself", "Given", "Whatever"})
        player->tapElement(*player->findElement(name));
    player->changeInput(*player->findElement("Typed"), "abc");
    player->changeInput(*player->findElement("Search"), "abc");
    // Comes after the change to "Typed" because no text is passed here: the "abc" in "Pair 5 abc"
    // is what that change left in the field, placed after the binding's own 5.
    player->endEditInput(*player->findElement("Typed"));
    // Search takes no parameters, so the text its field supplies is dropped, and the load check
    // does not count that as a problem.
    EXPECT_EQ(controller().calls, (std::vector<std::string>{"Count 2", "Pick Row", "Need Itself", "Maybe 4",
                                                            "Anything 3", "Name abc", "Search", "Pair 5 abc"}));
}

TEST_F(OperationTest, ATapNeitherDescribesTheBehaviourAgainNorMakesItsOperationsAnew) {
    // Read after SetUp has launched the scene, so the run made by that launch is already included.
    const int before = describeRuns;
    for (int i = 0; i < 100; ++i) player->tapElement(*player->findElement("Counted"));
    EXPECT_EQ(controller().calls.size(), 100u);
    EXPECT_EQ(describeRuns, before);
    // A second scene of the same class binds its fields, and shares the operations already made.
    player->loadScene("Signatures");
    player->frame(1.f / 60);
    EXPECT_EQ(describeRuns, before + 1);
}

TEST_F(OperationTest, AMethodThatReturnsASequenceRunsAsOne) {
    ASSERT_TRUE(controller().callOperation("Later", {}));
    EXPECT_TRUE(controller().calls.empty());
    // 31 frames of 1/60 s make about 0.517 s, just past the 0.5 s wait. With 30 frames the sum
    // would sit right on the limit, where float rounding could decide the result.
    for (int i = 0; i < 31; ++i) player->frame(1.f / 60);
    EXPECT_EQ(controller().calls, std::vector<std::string>{"Later"});
}

}  // namespace
}  // namespace quorane
