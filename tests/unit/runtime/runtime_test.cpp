// The runtime's semantics that every screen relies on: frame time, sequences, delayed calls, scene changes,
// survivors, templates, tags and controls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "runtime/animator.h"
#include "runtime/particles.h"
#include "platform/services.h"
#include "runtime/player.h"
#include "test_behaviours.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// Default-constructed services, held by the fixture so that the reference handed to the player
// stays valid through the test.
struct NullServices {
    platform::Services services;
};

// Runs a real player on the Alpha scene, with the test behaviours writing what happens into t. A
// test body starts one frame after launch, with Alpha's controller current.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The behaviours write through this pointer as soon as the scene wakes, so it is set
        // before the launch.
        trace = &t;
        registerTestBehaviours(registry);
        library = std::make_unique<SceneLibrary>(std::vector<std::string>{QUORANE_TEST_DATA "/scenes"});
        player = std::make_unique<Player>(ns.services, registry, *library);
        ASSERT_TRUE(player->launch("Alpha").ok());
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(player->problems().empty()) << player->problems().front();
        player->frame(1.f / 60);
    }
    void TearDown() override {
        // The player goes first, while trace still points at t: tearing the scene down runs
        // onDestroy and ends unfinished sequences, and both write to the trace.
        player.reset();
        // A running Steps() holds this count up until its coroutine frame is destroyed, so zero
        // here means that no sequence outlived the player.
        EXPECT_EQ(t.liveSequences, 0);
        trace = nullptr;
    }
    // Usable only while Alpha's controller is current. Once Beta has loaded the cast gives null,
    // so tests keep what they need or ask the player instead.
    AlphaController& alpha() { return *dynamic_cast<AlphaController*>(player->controller()); }
    // Turns seconds into a whole number of frames. Rounding keeps a float error from losing a
    // frame: 0.45 s is 27 frames and 0.05 s is 3.
    void run(double seconds, float dt = 1.f / 60) {
        for (long i = 0, n = std::lround(seconds / dt); i < n; ++i) player->frame(dt);
    }

    Trace t;
    NullServices ns;
    BehaviourRegistry registry;
    std::unique_ptr<SceneLibrary> library;
    std::unique_ptr<Player> player;
};

TEST_F(RuntimeTest, SequenceWaitsCountFrameTime) {
    const double started = player->time();
    alpha().startSequence(alpha().Steps());
    EXPECT_EQ(t.events.back(), "step 1");  // runs at once up to its first wait
    run(0.45);
    EXPECT_EQ(t.events.back(), "step 1");
    // 27 and 3 frames make 30, which is the half second of the first wait.
    run(0.05);
    ASSERT_EQ(t.events.back().rfind("step 2", 0), 0u);
    // "step 2 at " is ten characters long, so the number starts at index 10. It was printed with
    // six decimals, which is why the tolerance is no finer than 1e-6.
    EXPECT_NEAR(std::stod(t.events.back().substr(10)) - started, 0.5, 1e-6);
    // NextFrame() lasts one frame whatever its length, so this resumes the sequence, which then
    // begins its 10 s wait.
    player->frame(0.1f);
    EXPECT_EQ(t.events.back(), "step 3");
    // A long frame counts in full: 10 s of waiting pass in two 5 s frames.
    player->frame(4.9f);
    EXPECT_EQ(t.events.back(), "step 3");
}

TEST_F(RuntimeTest, CancelByNameRemovesEveryPendingCallOfThatName) {
    int a = 0, b = 0;
    // Two calls share a name and a third has its own, so the test shows both that a cancel takes
    // the whole name and that it spares the rest.
    alpha().invoke("tick", 1.0, [&] { ++a; });
    alpha().invoke("tick", 2.0, [&] { ++a; });
    alpha().invoke("other", 1.0, [&] { ++b; });
    EXPECT_TRUE(alpha().isInvoking("tick"));
    alpha().cancelInvoke("tick");
    EXPECT_FALSE(alpha().isInvoking("tick"));
    // Runs past the later of the two cancelled times, so a call that survived would have counted.
    // It also shows that a delayed call fires once and does not repeat.
    run(3);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(RuntimeTest, DelayedCallFiresOnTheFirstFrameItIsDue) {
    int fired = 0;
    alpha().invoke("x", 0.5, [&] { ++fired; });
    // This is 29 frames, one short of the 30 that make half a second.
    run(0.5 - 1.0 / 60);
    EXPECT_EQ(fired, 0);
    player->frame(1.f / 60);
    EXPECT_EQ(fired, 1);
}

TEST_F(RuntimeTest, SequencesAndDelayedCallsEndWithTheirScreen) {
    int fired = 0;
    alpha().startSequence(alpha().Steps());
    alpha().invoke("late", 1.0, [&] { ++fired; });
    EXPECT_EQ(t.liveSequences, 1);
    // The controller is destroyed in the next frame, so alpha() is not used again after this one.
    alpha().callOperation("Load", {Arg::str("Beta")});
    player->frame(1.f / 60);
    EXPECT_EQ(player->sceneName(), "Beta");
    EXPECT_EQ(t.liveSequences, 0);  // the coroutine frame is gone, unfinished
    // Goes well past the second after which "late" would have fired.
    run(2);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "never"), 0);
}

TEST_F(RuntimeTest, LoadWithoutWaitTakesEffectInTheSameFrameAfterTheStep) {
    // With the flag set, update() leaves a mark in the trace, which places the frame's step among
    // the other events.
    alpha().logSteps = true;
    alpha().callOperation("Load", {Arg::str("Beta")});
    EXPECT_EQ(player->sceneName(), "Alpha");  // nothing changes before the frame
    player->frame(0.25f);
    EXPECT_EQ(player->sceneName(), "Beta");
    // The frame's step ran, then the old screen went, then the new objects woke and started, all before
    // the new scene is first drawn.
    const std::vector<std::string> tail(t.events.end() - 4, t.events.end());
    // The four newest events are compared as a whole, so an extra or misplaced one fails too. The
    // keeper that wakes here is Beta's own; Alpha's survived and does not wake again.
    EXPECT_EQ(tail, (std::vector<std::string>{"alpha step", "alpha destroyed", "keeper awake", "beta start"}));
}

TEST_F(RuntimeTest, SurvivorStaysAndDuplicateIsDestroyed) {
    ASSERT_EQ(player->findWithTag("Keeper").size(), 1u);
    Keeper* first = player->findObjectOfType<Keeper>();
    // A value that a fresh Keeper would not have, so the check below tells the survivor from a new
    // copy.
    first->value = 42;
    alpha().callOperation("Load", {Arg::str("Beta")});
    player->frame(1.f / 60);
    player->frame(1.f / 60);
    auto keepers = player->findWithTag("Keeper");
    ASSERT_EQ(keepers.size(), 1u);
    EXPECT_EQ(player->findObjectOfType<Keeper>(), first);
    EXPECT_EQ(first->value, 42);
    // One awake came from Alpha's keeper and one from Beta's, which logs it even though it
    // destroys itself.
    EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "keeper awake"), 2);
}

TEST_F(RuntimeTest, TemplateCopyLandsLastAndNamed) {
    Element& copy = player->instantiate(*alpha().Row, *alpha().List, "Row 1");
    Element& second = player->instantiate(*alpha().Row, *alpha().List, "Row 2");
    // The list held one child before, so the copies take places 1 and 2.
    ASSERT_EQ(alpha().List->childCount(), 3u);
    EXPECT_EQ(alpha().List->child(1), &copy);
    EXPECT_EQ(alpha().List->child(2), &second);
    EXPECT_EQ(second.name, "Row 2");
    EXPECT_EQ(second.text(), "row");
    EXPECT_TRUE(second.hasTag("Row"));
    // Clears the child that was there from the start as well as the copies.
    player->clearChildren(*alpha().List);
    EXPECT_EQ(alpha().List->childCount(), 0u);
}

TEST_F(RuntimeTest, TagListAndElementListsFollowDocumentOrder) {
    EXPECT_EQ(player->findWithTag("Slot").size(), 2u);
    EXPECT_EQ(alpha().Slots.size(), 2u);
    // A tag that no element carries gives an empty list, not an error.
    EXPECT_EQ(player->findWithTag("Nothing").size(), 0u);
}

TEST_F(RuntimeTest, ColumnLayoutStacksChildrenAndCopiesFollow) {
    player->instantiate(*alpha().Row, *alpha().List, "Row 1");
    // Places the new copy without running a frame, so no time passes for the scene.
    player->layout();
    const Rect a = alpha().List->child(0)->rect, b = alpha().List->child(1)->rect;
    // Measured from top to top, so it covers a row's height and the gap after it.
    EXPECT_FLOAT_EQ(b.y - a.y, 110.f);
    EXPECT_FLOAT_EQ(a.w, 1000.f);
}

TEST_F(RuntimeTest, TouchesTapTheControlUnderTheFingerUnlessCovered) {
    // A tap takes two frames here: the finger goes down in one and comes up at the same point in
    // the next. The count is never reset, so its staying at 1 below shows that the later two taps
    // did nothing.
    player->frame(1.f / 60, {Touch{0, TouchPhase::Began, 100, 350}});
    player->frame(1.f / 60, {Touch{0, TouchPhase::Ended, 100, 350}});
    EXPECT_EQ(alpha().taps, 1);
    // "Behind" lies under the overlay: the overlay takes the touch.
    player->frame(1.f / 60, {Touch{0, TouchPhase::Began, 100, 650}});
    player->frame(1.f / 60, {Touch{0, TouchPhase::Ended, 100, 650}});
    EXPECT_EQ(alpha().taps, 1);
    // A control that refuses taps gets none.
    player->frame(1.f / 60, {Touch{0, TouchPhase::Began, 600, 350}});
    player->frame(1.f / 60, {Touch{0, TouchPhase::Ended, 600, 350}});
    EXPECT_EQ(alpha().taps, 1);
}

TEST_F(RuntimeTest, InputFieldsFireTheirChangeEventWithinTheirLimit) {
    Element* field = player->findElement("Field");
    ASSERT_TRUE(field);
    // The limit counts characters. Cut at five bytes, the text would end at "Oraç", since ç and ã
    // take two bytes each.
    player->changeInput(*field, "Oração!");  // 7 characters, 9 bytes: cut to 5 characters
    EXPECT_EQ(field->text(), "Oraçã");
    EXPECT_EQ(alpha().typed, "Oraçã");
    EXPECT_EQ(alpha().typedFrom, "Field");
}

TEST_F(RuntimeTest, ADragOnPlainContentScrollsItsContainer) {
    // Rows lie 110 apart, so ten more make the list long enough to be scrolled by the distance of
    // the drag.
    for (int i = 0; i < 10; ++i) player->instantiate(*alpha().Row, *alpha().List, "Row");
    player->layout();
    player->frame(1.f / 60, {Touch{0, TouchPhase::Began, 500, 1200}});
    player->frame(1.f / 60, {Touch{0, TouchPhase::Moved, 500, 1000}});
    player->frame(1.f / 60, {Touch{0, TouchPhase::Ended, 500, 1000}});
    // The finger moved up from 1200 to 1000, so the content follows by 200; the release at the
    // same point adds nothing.
    EXPECT_FLOAT_EQ(alpha().List->scrollY(), 200.f);
}

TEST_F(RuntimeTest, AnimatorLooksPlayOnFrameTime) {
    Element* panel = player->findElement("Panel");
    ASSERT_TRUE(panel && panel->animator);
    EXPECT_FALSE(panel->active());  // the set-up's initial value, snapped at load
    panel->animator->setBool("Open", true);
    // The panel becomes active as soon as the value is set, before a frame has run, so the fade in
    // can be seen.
    EXPECT_TRUE(panel->active());
    run(0.25);
    // The bounds are wide so that the test checks for a fade under way, not for the shape of its
    // curve.
    EXPECT_GT(panel->animAlpha(), 0.2f);
    EXPECT_LT(panel->animAlpha(), 0.8f);
    run(0.3);
    EXPECT_FLOAT_EQ(panel->animAlpha(), 1.f);
    panel->animator->setBool("Open", false);
    // Time enough for the closing look to end; the panel is inactive after it.
    run(0.6);
    EXPECT_FALSE(panel->active());

    Element* tabs = player->findElement("Tabs");
    tabs->animator->setInteger("Aba", 2);
    run(0.5);
    EXPECT_FALSE(tabs->child(0)->active());
    EXPECT_TRUE(tabs->child(2)->active());
}

// Asks for two elements that the scene does not have. It is bound by hand below and never
// registered.
class Broken final : public Behaviour {
    QUORANE_BEHAVIOUR(Broken)
public:
    Element* a = nullptr;
    Element* b = nullptr;
    void describe(Reflect& r) override {
        r.field("NoSuchA", a);
        r.field("NoSuchB", b);
    }
};

TEST_F(RuntimeTest, BindingReportsEveryMissingElementAtOnce) {
    Broken broken;
    std::vector<std::string> problems;
    bindBehaviour(broken, *player->sceneRoot(), {}, problems);
    // Both fields are reported, in the order describe() names them, so the binding does not stop
    // at the first failure.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("NoSuchA"), std::string::npos);
    EXPECT_NE(problems[1].find("NoSuchB"), std::string::npos);
}

TEST_F(RuntimeTest, ControlsAndSetupValuesThatNameNothingAreReportedAtLoad) {
    player->loadScene("Misspelt");
    player->frame(1.f / 60);
    // The scene still becomes the current one: its mistakes are reported and do not prevent the
    // load.
    ASSERT_EQ(player->sceneName(), "Misspelt");
    std::string all;
    for (auto& p : player->problems()) all += p + "\n";
    for (const char* expected : {
             "control \"Go\" (on-tap): BetaController has no operation Nxet",
             "control \"Other\" (on-tap): no behaviour Nobody for Next",
             "BetaController has no field \"lenght\" for <set field=\"lenght\">",
             "BetaController.Info is bound to the element of that name and takes no <set> value",
             "BetaController.limit does not take a list",
             "particles of \"Shiny\": unknown shape \"star\"",
             "particles of \"Shiny\": unknown attribute \"wobble\"",
             "particles of \"Shiny\": bad colour \"#12\"",
         })
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\nin:\n" << all;
    // The correct entry must not be mentioned. The exact count below then catches any other false
    // report, which works because Alpha was loaded without problems.
    EXPECT_EQ(all.find("\"Fine\""), std::string::npos) << all;
    EXPECT_EQ(player->problems().size(), 8u) << all;
}

TEST_F(RuntimeTest, ParticleEffectsOfTheSceneRunOnFrameTime) {
    player->loadScene("Particles");
    player->frame(1.f / 60);
    EXPECT_TRUE(player->problems().empty()) << player->problems().front();
    ParticleEmitter& confetti = *player->findElement("Confetti")->particles();
    ParticleEmitter& stream = *player->findElement("Stream")->particles();
    EXPECT_FALSE(confetti.isPlaying());
    EXPECT_FALSE(player->busy());
    confetti.play();
    stream.play();
    player->frame(0.1f);
    // The burst is born at once at the centre and flies out at its speed; the stream owes 50 per second.
    EXPECT_EQ(confetti.alive(), 60u);
    // 50 per second over 0.1 s.
    EXPECT_EQ(stream.emitted(), 5u);
    for (const Particle& p : confetti.particles())
        EXPECT_NEAR(std::hypot(p.x - 540, p.y - 960), 0, 1e-3) << "born this step, not moved yet";
    EXPECT_TRUE(player->busy());
    run(0.5);
    // The pieces did not move in the step that bore them, so they have flown for 0.5 s; 150 in
    // that time is 300 per second.
    for (const Particle& p : confetti.particles()) EXPECT_NEAR(std::hypot(p.x - 540, p.y - 960), 150, 3);
    // 1.15 s have now passed since play(), beyond both the confetti's life and the stream's second
    // of emission.
    run(0.55);
    // The stream stops after its second; each piece lives half a second.
    EXPECT_FALSE(stream.emitting());
    // 50 per second for one second, give or take a piece at the edge of a frame.
    EXPECT_NEAR(double(stream.emitted()), 50, 1);
    EXPECT_EQ(confetti.alive(), 0u) << "a piece lives one second";
    // The last pieces of the stream were born about one second in and live half a second, so they
    // are gone by 1.75 s.
    run(0.6);
    EXPECT_EQ(stream.alive(), 0u);
    EXPECT_FALSE(player->busy());
    // A stop ends the emission at once; the pieces already born live on.
    stream.play();
    run(0.2);
    const std::size_t born = stream.emitted();
    stream.stop();
    // Shorter than a piece's half second of life, so those born just before the stop are still
    // there.
    run(0.2);
    EXPECT_EQ(stream.emitted(), born);
    EXPECT_GT(stream.alive(), 0u);
}

TEST(ParticleEmitter, TheSameSeedReplaysTheSameEffectWithinItsBound) {
    ParticleSettings s;
    // Far more than the bound on the next line, so the burst has to be cut to 300.
    s.burst = 5000;
    s.maxParticles = 300;
    s.colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
    ParticleEmitter a(s, 7), b(s, 7), c(s, 8);
    for (ParticleEmitter* e : {&a, &b, &c}) {
        e->play();
        for (int i = 0; i < 30; ++i) e->step(1.f / 60, 1080, 1920);
    }
    // Both sizes are settled before the loop, which uses a's count to index b.
    ASSERT_EQ(a.alive(), 300u);
    ASSERT_EQ(b.alive(), 300u);
    bool sameAsB = true, sameAsC = true;
    for (std::size_t i = 0; i < a.alive(); ++i) {
        // Compared exactly, without a tolerance: a replay from the same seed has to match to the
        // last bit, piece by piece.
        sameAsB = sameAsB && a.particles()[i].x == b.particles()[i].x && a.particles()[i].y == b.particles()[i].y;
        sameAsC = sameAsC && a.particles()[i].x == c.particles()[i].x;
    }
    EXPECT_TRUE(sameAsB);
    EXPECT_FALSE(sameAsC);
}

}  // namespace
}  // namespace quorane
