// What a tap costs before the operation runs: finding the control's operation on its behaviour and
// converting the arguments.
//   BM_TapOperation: a tap on a control of a screen whose controller has as many fields and operations as
//     the app's larger screens (60 fields, 30 operations); the operation itself only counts.
//   BM_OperationLookup/<class>: the lookup of a name that the app's own controller does not have, so that
//     nothing but the lookup runs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/services.h"
#include "runtime/player.h"

namespace {

using namespace quorane;

constexpr int kElementFields = 40, kValueFields = 20, kOperations = 30;

std::vector<std::string> names(const char* prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

class Wide final : public Behaviour {
    QUORANE_BEHAVIOUR(Wide)
public:
    std::array<Element*, kElementFields> refs{};
    std::array<int, kValueFields> values{};
    long taps = 0;

    void Tap(int step) { taps += step; }

    void describe(Reflect& r) override {
        static const auto elementNames = names("E", kElementFields);
        static const auto valueNames = names("v", kValueFields);
        static const auto operationNames = names("Op", kOperations);
        for (int i = 0; i < kElementFields; ++i) r.field(elementNames[std::size_t(i)].c_str(), refs[std::size_t(i)]);
        for (int i = 0; i < kValueFields; ++i) r.field(valueNames[std::size_t(i)].c_str(), values[std::size_t(i)]);
        for (int i = 0; i < kOperations; ++i) r.op(operationNames[std::size_t(i)].c_str(), &Wide::Tap);
    }
};

std::string wideScene() {
    std::ostringstream s;
    s << "<scene name=\"Wide\" controller=\"Wide\"><behaviour class=\"Wide\"/>";
    for (int i = 0; i < kElementFields; ++i) s << "<el name=\"E" << i << "\" w=\"100\" h=\"100\"/>";
    s << "<el name=\"Button\" w=\"200\" h=\"100\" on-tap=\"Op" << kOperations - 1 << "(1)\"/></scene>";
    return s.str();
}

std::string writeScene(const std::string& name, const std::string& text) {
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/quorane-bench-ops";
    std::filesystem::create_directories(dir);
    FILE* f = std::fopen((dir + "/" + name + ".xml").c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return dir;
}

void BM_TapOperation(benchmark::State& state) {
    platform::Services services;
    BehaviourRegistry registry;
    registry.add<Wide>();
    SceneLibrary library({writeScene("Wide", wideScene())});
    Player player(services, registry, library);
    if (!player.launch("Wide") || !player.problems().empty()) {
        state.SkipWithError("scene did not load cleanly");
        return;
    }
    Element* button = player.findElement("Button");
    for (auto _ : state) player.tapElement(*button);
    auto* wide = dynamic_cast<Wide*>(player.controller());
    if (!wide || wide->taps != long(state.iterations())) state.SkipWithError("the operation did not run on every tap");
}
BENCHMARK(BM_TapOperation);

void BM_OperationLookup(benchmark::State& state, const char* className) {
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    std::unique_ptr<Behaviour> behaviour = registry.make(className);
    for (auto _ : state) benchmark::DoNotOptimize(behaviour->callOperation("Nenhuma", {}));
}
BENCHMARK_CAPTURE(BM_OperationLookup, Pray, "Pray");
BENCHMARK_CAPTURE(BM_OperationLookup, PropositoRelogio, "PropositoRelogio");
BENCHMARK_CAPTURE(BM_OperationLookup, HomeManager, "HomeManager");
BENCHMARK_CAPTURE(BM_OperationLookup, Meditations, "Meditations");

}  // namespace

BENCHMARK_MAIN();
