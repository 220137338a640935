// The app in a page: the player on the page's services, one frame per animation frame of the browser,
// the pointer as touches, and the picture drawn on the canvas whenever what it shows changed.
#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "app/app.h"
#include "backends/web/canvas_rasteriser.h"
#include "backends/web/web_services.h"
#include "platform/log.h"
#include "runtime/paint_list.h"
#include "runtime/player.h"
#include "runtime/prepared_scenes.h"

namespace quorane::backend {
namespace {

EM_JS(int, quoraneTakeTouches, (float* out, int max), {
    const q = Module.quorane;
    const n = Math.min(max, q.touches.length);
    for (let i = 0; i < n; i++) {
        const t = q.touches[i];
        HEAPF32[(out >> 2) + i * 4] = t[0];
        HEAPF32[(out >> 2) + i * 4 + 1] = t[1];
        HEAPF32[(out >> 2) + i * 4 + 2] = t[2];
        HEAPF32[(out >> 2) + i * 4 + 3] = t[3];
    }
    q.touches.splice(0, n);
    return n;
});
EM_JS(void, quoraneReady, (const char* scene), {
    Module.quorane.ready = true;
    Module.quorane.scene = UTF8ToString(scene);
    document.body.classList.add('running');
});
EM_JS(void, quoraneFailed, (const char* why), {
    const n = document.getElementById('failure');
    if (n) { n.textContent = UTF8ToString(why); n.style.display = 'block'; }
});
EM_JS(void, quoraneFrameDrawn, (const char* scene, int frame), {
    Module.quorane.scene = UTF8ToString(scene);
    Module.quorane.drawnFrame = frame;
});

// A frame longer than this (the page was hidden) counts as this long.
constexpr float kMaxFrameTime = 0.1f;
// The page's pointer phases.
constexpr int kBegan = 0, kMoved = 1, kEnded = 3, kCancelled = 4;

class WebApp {
public:
    int start() {
        registerAppBehaviours(registry_);
        services_ = std::make_unique<WebServices>();
        rasteriser_ = std::make_unique<CanvasRasteriser>(*services_->services().resources);
        auto bundle = services_->services().files->readAll(kWebScenes);
        auto prepared = bundle ? PreparedScenes::parse(std::string_view(
                                     reinterpret_cast<const char*>(bundle->data()), bundle->size()))
                               : Result<PreparedScenes>(Error{bundle.error()});
        if (!prepared) {
            services_->services().log->line("the scenes could not be read: " + prepared.error());
            quoraneFailed(("O app não pôde começar: " + prepared.error()).c_str());
            return 1;
        }
        scenes_ = std::make_unique<SceneLibrary>(std::make_unique<PreparedScenes>(std::move(*prepared)));
        player_ = std::make_unique<Player>(services_->services(), registry_, *scenes_);
        player_->setTextMeasurer(rasteriser_->measurer());
        if (auto launched = player_->launch(kFirstScene); !launched) {
            services_->services().log->line("the app did not start: " + launched.error());
            quoraneFailed(("O app não pôde começar: " + launched.error()).c_str());
            return 1;
        }
        for (const std::string& p : player_->problems()) services_->services().log->line(p);
        quoraneReady(player_->sceneName().c_str());
        last_ = emscripten_get_now();
        return 0;
    }

    void frame() {
        const double now = emscripten_get_now();
        const float dt = std::clamp(float((now - last_) / 1000.0), 0.f, kMaxFrameTime);
        last_ = now;
        services_->pump();
        player_->frame(dt, takeTouches());
        services_->pump();
        draw();
    }

private:
    std::vector<Touch> takeTouches() {
        float raw[4 * 32];
        for (int n; (n = quoraneTakeTouches(raw, 32)) > 0;) {
            for (int i = 0; i < n; ++i) {
                const int id = fingerOf(int(raw[i * 4]));
                const int phase = int(raw[i * 4 + 1]);
                Touch t{id, TouchPhase::Moved, raw[i * 4 + 2], raw[i * 4 + 3]};
                if (phase == kBegan) t.phase = TouchPhase::Began;
                if (phase == kEnded || phase == kCancelled) t.phase = TouchPhase::Ended;
                // A cancelled touch ends away from every control: it taps nothing.
                if (phase == kCancelled) t.x = t.y = -1e4f;
                if (phase == kMoved && !down_.count(id)) continue;
                pending_.push_back(t);
                if (t.phase == TouchPhase::Ended) pointers_.erase(int(raw[i * 4]));
            }
            if (n < 32) break;
        }
        // Each finger changes at most once a frame (moves are joined); the rest waits for the next frame.
        std::vector<Touch> out;
        std::set<int> changed;
        while (!pending_.empty()) {
            const Touch t = pending_.front();
            if (changed.count(t.fingerId)) {
                auto same = std::find_if(out.begin(), out.end(), [&](const Touch& o) { return o.fingerId == t.fingerId; });
                if (t.phase == TouchPhase::Moved && same != out.end() && same->phase == TouchPhase::Moved) {
                    *same = t;
                    down_[t.fingerId] = t;
                    pending_.pop_front();
                    continue;
                }
                break;
            }
            changed.insert(t.fingerId);
            out.push_back(t);
            pending_.pop_front();
            if (t.phase == TouchPhase::Ended)
                down_.erase(t.fingerId);
            else
                down_[t.fingerId] = t;
        }
        for (auto& [id, t] : down_)
            if (!changed.count(id)) out.push_back({id, TouchPhase::Stationary, t.x, t.y});
        std::sort(out.begin(), out.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
        return out;
    }

    // The player's finger ids are small and stay while the pointer is down.
    int fingerOf(int pointer) {
        if (auto it = pointers_.find(pointer); it != pointers_.end()) return it->second;
        int id = 0;
        std::set<int> used;
        for (auto& [p, f] : pointers_) used.insert(f);
        while (used.count(id)) ++id;
        pointers_[pointer] = id;
        return id;
    }

    void draw() {
        const Element* root = player_->sceneRoot();
        if (!root) return;
        const float scale = CanvasRasteriser::pageScale();
        const bool changed = root->marks.paintBelow || scale != drawnScale_ || CanvasRasteriser::pageWantsDrawing();
        if (!changed) return;
        if (scale != drawnScale_) outputScale = scale;
        drawnScale_ = scale;
        PaintSettings settings;
        settings.scale = scale;
        buildPaintList(*root, {}, settings, list_);
        rasteriser_->draw(list_);
        clearMarks(*root);
        quoraneFrameDrawn(player_->sceneName().c_str(), int(player_->frameCount()));
    }

    // The whole canvas is drawn each time: every mark is taken as seen.
    static void clearMarks(const Element& e) {
        e.marks.paint = e.marks.subtree = e.marks.paintBelow = false;
        e.drawn.gone = {};
        for (const auto& c : e.children)
            if (c->marks.paintBelow || c->marks.paint || c->marks.subtree) clearMarks(*c);
    }

    BehaviourRegistry registry_;
    std::unique_ptr<WebServices> services_;
    std::unique_ptr<CanvasRasteriser> rasteriser_;
    std::unique_ptr<SceneLibrary> scenes_;
    std::unique_ptr<Player> player_;
    PaintList list_;
    float drawnScale_ = 0;
    double last_ = 0;
    std::deque<Touch> pending_;
    std::map<int, Touch> down_;
    std::map<int, int> pointers_;  // the page's pointer id -> finger id
};

WebApp* app = nullptr;

void frameOfPage(void*) { app->frame(); }

}  // namespace
}  // namespace quorane::backend

int main() {
    using quorane::backend::app;
    app = new quorane::backend::WebApp();
    if (app->start() != 0) return 1;
    // One frame per animation frame of the browser; the page lives as long as the tab.
    emscripten_set_main_loop_arg(quorane::backend::frameOfPage, nullptr, 0, false);
    return 0;
}
