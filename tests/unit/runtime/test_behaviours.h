/*
 * Supplies behaviours that write what happens to them into a shared trace, from which tests read
 * the order of events. A test points trace at its own record, registers the behaviours and then
 * launches a scene, whose element names and operations are matched through describe().
 * AlphaController and BetaController drive one scene each, while Keeper survives scene changes and
 * removes its own duplicates. The pointer must stay valid until the last behaviour is destroyed,
 * since onDestroy() and ending sequences still write to it.
 */
#pragma once
// Behaviours of the runtime's test scenes (tests/data/scenes).
#include <string>
#include <vector>

#include "runtime/scenes.h"

namespace quorane::testing {

struct Trace {
    std::vector<std::string> events;
    // Coroutine frames of Steps() that have started and are not yet destroyed.
    int liveSequences = 0;
};
inline Trace* trace = nullptr;  // the test's own record of what ran

class Keeper final : public Behaviour {
    QUORANE_BEHAVIOUR(Keeper)
public:
    // The tag search counts the newcomer itself, so a result of two means that another keeper was
    // there before.
    void awake() override {
        // One keeper only: a newcomer finds the survivor and goes.
        if (scenes().findWithTag("Keeper").size() >= 2) scenes().destroy(element());
        else scenes().dontDestroyOnLoad(element());
        trace->events.push_back("keeper awake");
    }
    int value = 0;
    void describe(Reflect& r) override { r.field("value", value); }
};

class AlphaController final : public Behaviour {
    QUORANE_BEHAVIOUR(AlphaController)
public:
    Element* Counter = nullptr;
    Element* List = nullptr;
    Element* Row = nullptr;
    std::vector<Element*> Slots;
    int taps = 0;
    float elapsed = 0;
    std::string typed, typedFrom;

    void describe(Reflect& r) override {
        r.field("Counter", Counter);
        r.field("List", List);
        r.field("Row", Row);
        r.field("Slots", Slots);
        r.field("taps", taps);
        r.op("Next", &AlphaController::Next);
        r.op("Load", &AlphaController::Load);
        r.op("Typed", &AlphaController::Typed);
    }
    void Next() { Counter->setText(std::to_string(++taps)); }
    void Load(const std::string& scene) { scenes().loadScene(scene); }
    // A change event: the field itself, then the new text.
    void Typed(Element* field, const std::string& text) {
        // An event without a field leaves the name empty.
        typedFrom = field ? field->name : "";
        typed = text;
    }
    void start() override { trace->events.push_back("alpha start"); }
    void update(float dt) override {
        elapsed += dt;
        if (logSteps) trace->events.push_back("alpha step");
    }
    bool logSteps = false;
    void onDestroy() override { trace->events.push_back("alpha destroyed"); }

    Sequence Steps() {
        ++trace->liveSequences;
        // Lives in the coroutine frame, so its destructor runs when the sequence ends and also
        // when it is destroyed while waiting.
        struct Guard {
            ~Guard() { --trace->liveSequences; }
        } guard;
        trace->events.push_back("step 1");
        co_await Wait(0.5);
        trace->events.push_back("step 2 at " + std::to_string(scenes().time()));
        co_await NextFrame();
        trace->events.push_back("step 3");
        co_await Wait(10);
        trace->events.push_back("never");
    }
};

class BetaController final : public Behaviour {
    QUORANE_BEHAVIOUR(BetaController)
public:
    Element* Info = nullptr;
    int limit = 0;
    void describe(Reflect& r) override {
        r.field("Info", Info);
        r.field("limit", limit);
        r.op("Next", [](BetaController&) {});
    }
    void start() override { trace->events.push_back("beta start"); }
};

// Must run before a scene that names these behaviours is loaded.
inline void registerTestBehaviours(BehaviourRegistry& r) {
    r.add<Keeper>();
    r.add<AlphaController>();
    r.add<BetaController>();
}

}  // namespace quorane::testing
