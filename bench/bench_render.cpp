// The cost of drawing one frame with the desktop renderer, offscreen (the software renderer that screenshots
// use): the Home screen of the app as it opens after the splash, and the renderer's test scene.
//   BM_DrawFrame/...       a frame of a still screen: every texture is already made
//   BM_DrawFirstFrame/...  the first frame, with every text, icon and shape made anew
//   BM_Fingerprint/...     the digest the window takes each frame to see whether anything changed
//
// Idle CPU of the windowed app (the window loop sleeps while nothing changes):
//   xvfb-run -a build/quorane & sleep 10; ps -o %cpu= -p $(pgrep -n quorane)
// (`ps` gives the average since start; for the still screen alone, compare `ps -o cputime=` 30 s apart.)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/desktop/renderer.h"
#include "backends/sim/sim_app.h"
#include "runtime/player.h"

namespace {

namespace fs = std::filesystem;
using namespace quorane;
using namespace quorane::backend;

std::string testScenes() { return (fs::path(__FILE__).parent_path().parent_path() / "tests/data/scenes").string(); }

struct Setup {
    std::string dataDir;
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<OffscreenCanvas> canvas;
    BehaviourRegistry registry;
    std::string error;

    explicit Setup(bool app) {
        dataDir = (fs::temp_directory_path() / ("quorane-bench-render-" + std::to_string(::getpid()))).string();
        fs::create_directories(dataDir);
        auto made = OffscreenCanvas::create();
        if (!made) {
            error = made.error();
            return;
        }
        canvas = std::move(*made);
        SimOptions o;
        o.dataDir = dataDir;
        o.resourceDirs = builtinResourceDirs();
        if (app) {
            registerAppBehaviours(registry);
            o.sceneDirs = {scenesDir()};
        } else {
            o.sceneDirs = {testScenes()};
        }
        device = std::make_unique<SimDevice>(o);
        auto started = device->start(registry, app ? kFirstScene : "RenderTest");
        if (!started) {
            error = started.error();
            return;
        }
        if (app) {
            // The splash hands over to Home after a few seconds.
            for (int i = 0; i < 60 * 6 && device->player()->sceneName() != "Home"; ++i) device->frame(1.f / 60);
            for (int i = 0; i < 60; ++i) device->frame(1.f / 60);
            if (device->player()->sceneName() != "Home") error = "Home did not open";
        }
        canvas->renderer().setResources(device->resources.get());
    }
    ~Setup() {
        device.reset();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
    Element& root() { return *device->player()->sceneRoot(); }
};

void drawFrame(benchmark::State& state, bool app) {
    Setup s(app);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.canvas->draw(s.root());
    for (auto _ : state) s.canvas->draw(s.root());
}

void drawFirstFrame(benchmark::State& state, bool app) {
    Setup s(app);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        s.canvas->renderer().dropTextures();
        s.canvas->draw(s.root());
    }
}

void fingerprint(benchmark::State& state, bool app) {
    Setup s(app);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(drawFingerprint(s.root()));
}

void BM_DrawFrame_Home(benchmark::State& state) { drawFrame(state, true); }
void BM_DrawFrame_RenderTest(benchmark::State& state) { drawFrame(state, false); }
void BM_DrawFirstFrame_Home(benchmark::State& state) { drawFirstFrame(state, true); }
void BM_DrawFirstFrame_RenderTest(benchmark::State& state) { drawFirstFrame(state, false); }
void BM_Fingerprint_Home(benchmark::State& state) { fingerprint(state, true); }

BENCHMARK(BM_DrawFrame_Home)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrame_RenderTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFirstFrame_Home)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFirstFrame_RenderTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fingerprint_Home)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
