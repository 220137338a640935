// The cost of one frame of a 500-element scene with nothing to do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/services.h"
#include "runtime/player.h"

namespace {

// Writes the text of a scene to a folder, has a player load it from there by name, then times
// nothing but the player's frame call. The setup runs before the timed loop, so writing and
// launching stay out of the figure. Every frame gets the same step of 1/60 s, and no input is sent
// between frames.
std::string bigScene() {
    std::ostringstream s;
    s << "<scene name=\"Big\"><el name=\"List\" stretch=\"both\" layout=\"column\" scroll=\"true\">";
    for (int i = 0; i < 100; ++i) {
        s << "<el name=\"Row" << i << "\" stretch=\"w\" h=\"120\" color=\"#ffffff\" radius=\"20\" on-tap=\"Nothing\">"
          << "<el name=\"Icon\" x=\"20\" anchor=\"left\" w=\"80\" h=\"80\" sprite=\"icon:star\"/>"
          << "<el name=\"Title\" x=\"120\" y=\"10\" w=\"600\" h=\"50\" text=\"Linha " << i << "\"/>"
          << "<el name=\"Sub\" x=\"120\" y=\"60\" w=\"600\" h=\"40\" text=\"detalhe\"/>"
          << "<el name=\"Badge\" anchor=\"right\" x=\"-20\" w=\"60\" h=\"60\" radius=\"30\" color=\"#3366cc\"/>"
          << "</el>";
    }
    s << "</el></scene>";
    return s.str();
}

void BM_IdleFrame500(benchmark::State& state) {
    // The scene file goes into a temporary folder so the player loads it the usual way.
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/quorane-bench-frame";
    std::filesystem::create_directories(dir);
    {
        // The block closes the file, which flushes its buffer, before the player launches the
        // scene.
        FILE* f = std::fopen((dir + "/Big.xml").c_str(), "w");
        const std::string text = bigScene();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    quorane::platform::Services services;
    quorane::BehaviourRegistry registry;
    quorane::SceneLibrary library({dir});
    quorane::Player player(services, registry, library);
    if (!player.launch("Big")) {
        state.SkipWithError("scene did not load");
        return;
    }
    for (auto _ : state) player.frame(1.f / 60);
    // The list, plus 100 rows of five elements (the row and its four children): 1 + 100 * 5 = 501.
    state.counters["elements"] = 501;
}
BENCHMARK(BM_IdleFrame500);

}  // namespace

BENCHMARK_MAIN();
