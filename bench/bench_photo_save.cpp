// The names book on the desktop's own services (no window): a 4000 x 3000 photo picked, cut to its square
// and saved with a new name. Reports the longest frame around the pick (decode and cut) and around "Salvar"
// (PNG encoding and write, then the reload that shows the photo), with the work on the worker and, for
// comparison, in the frames that ask for it. With --draw each frame is also drawn, as the window draws it
// (only what changed, on SDL's software renderer, offscreen; the read back of the canvas adds to every frame).
//   build/bench/bench_photo_save [width] [height] [--draw]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/common/stb_pictures.h"
#include "backends/desktop/desktop_services.h"
#include "backends/desktop/renderer.h"
#include "core/plugin.h"
#include "records/livro.h"
#include "records/photo_slot.h"
#include "runtime/player.h"
#include "runtime/scene_loader.h"

namespace {

using namespace quorane;
using Clock = std::chrono::steady_clock;

// A photo-like picture (smooth light with grain), as a JPEG file.
void makePhoto(const std::string& path, int w, int h) {
    platform::Picture p = platform::Picture::blank(w, h);
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 16) & 15) - 8;
            const auto c = [&](int v) { return std::uint8_t(std::clamp(v + grain, 0, 255)); };
            p.at(x, y) = {c(x * 200 / w + 30), c(y * 180 / h + 40), c((x + y) * 120 / (w + h) + 60), 255};
        }
    backend::StbPictures pictures;
    auto jpeg = pictures.encodeJpeg(p, 90);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
}

struct Run {
    double pickLongestMs = 0;  // from the bridge's answer until the square is shown
    double saveLongestMs = 0;  // from "Salvar" until the new box shows the photo
    double saveToShownS = 0;
    long frames = 0;
    bool finished = false;
};

Run run(const std::string& home, const std::string& photo, bool offFrame, bool draw,
        const BehaviourRegistry& registry) {
    Run r;
    std::unique_ptr<backend::OffscreenCanvas> canvas;
    if (draw) {
        auto made = backend::OffscreenCanvas::create();
        if (!made) {
            std::fprintf(stderr, "no offscreen canvas: %s\n", made.error().c_str());
            return r;
        }
        canvas = std::move(*made);
    }
    backend::DesktopOptions options;
    options.dataDir = home + (offFrame ? "/data-worker" : "/data-frame");
    options.workOffFrame = offFrame;
    backend::DesktopServices desktop(options);
    SceneLibrary scenes{{backend::scenesDir()}};
    Player player(desktop.services(), registry, scenes);
    if (!player.launch("Livro")) return r;
    auto* livro = dynamic_cast<Livro*>(player.controller());
    auto* plugin = player.findObjectOfType<Plugin>();
    if (!livro || !plugin) return r;
    if (canvas) canvas->renderer().setResources(desktop.services().resources);

    // One frame of the window's loop at 60 Hz: the services' answers, `input` (what a tap or the bridge
    // brings in this frame), the player's frame. Returns its length in milliseconds.
    const auto frame = [&](const std::function<void()>& input) {
        const auto t0 = Clock::now();
        desktop.pump();
        if (input) input();
        player.frame(1.f / 60);
        if (canvas) canvas->drawChanged(*player.sceneRoot());
        const auto t1 = Clock::now();
        ++r.frames;
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    const auto deadline = Clock::now() + std::chrono::minutes(2);
    for (int i = 0; i < 10; ++i) frame({});

    livro->Novo();
    player.changeInput(*livro->Nome, "Ana");
    livro->photos().pick();
    r.pickLongestMs = frame([&] { plugin->TakeImageCallback(photo); });
    while (!livro->photos().AddPhoto && Clock::now() < deadline) r.pickLongestMs = std::max(r.pickLongestMs, frame({}));

    const auto saved = Clock::now();
    r.saveLongestMs = frame([&] { livro->Salvar(); });
    const auto shown = [&] {
        Element* box = livro->boxes().parentBoxes->child(0);
        if (!box || box->destroyed) return false;
        Element* p = box->child(0)->child(2)->child(0)->child(0);
        return p && p->picture();
    };
    while (!shown() && Clock::now() < deadline) r.saveLongestMs = std::max(r.saveLongestMs, frame({}));
    r.saveToShownS = std::chrono::duration<double>(Clock::now() - saved).count();
    r.finished = shown();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    bool draw = false;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--draw") draw = true;
        else sizes.push_back(std::atoi(argv[i]));
    }
    const int w = sizes.size() > 0 ? sizes[0] : 4000;
    const int h = sizes.size() > 1 ? sizes[1] : 3000;
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorane-bench-photo-save-XXXXXX").string();
    const std::string home = mkdtemp(tmpl.data());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("QUORANE_NO_ZENITY", "1", 1);  // the bridge's answer comes from here
    const std::string photo = home + "/foto.jpg";
    makePhoto(photo, w, h);
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    for (bool offFrame : {false, true}) {
        const Run r = run(home, photo, offFrame, draw, registry);
        std::printf("%s: %dx%d photo: longest frame %.1f ms while it is picked and cut, %.1f ms from \"Salvar\" "
                    "until the new box shows it (%.2f s later)%s; %ld frames%s\n",
                    offFrame ? "on the worker" : "in the frames (as without a worker)", w, h, r.pickLongestMs,
                    r.saveLongestMs, r.saveToShownS, r.finished ? "" : " [not shown before the deadline]", r.frames,
                    draw ? ", drawn" : "");
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
