// The app in a page: the player on the page's services, one frame per animation frame of the browser,
// the pointer as touches, and on the canvas only what changed drawn again.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "backends/common/back_control.h"
#include "backends/web/canvas_rasteriser.h"
#include "backends/web/web_services.h"
#include "platform/log.h"
#include "runtime/paint_changes.h"
#include "runtime/paint_list.h"
#include "runtime/player.h"
#include "runtime/touch_queue.h"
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
EM_JS(void, quoraneFrameDrawn, (const char* scene, int frame, int whole), {
    const q = Module.quorane;
    q.scene = UTF8ToString(scene);
    q.drawnFrame = frame;
    q.drawings++;
    if (whole) q.wholeDrawings++;
    if (!q.firstDrawnAt) q.firstDrawnAt = performance.now();
});

// The page's text field: an element of the page over the field being edited, which takes the keys (and
// brings up a touch keyboard) while the canvas draws the text and its caret.
EM_JS(void, quoraneFocusField, (const char* name, float x, float y, float w, float h, const char* text, int limit,
                                int multiline), {
    Module.quorane.focusField(UTF8ToString(name), x, y, w, h, UTF8ToString(text), limit, multiline !== 0);
});
EM_JS(void, quoraneBlurField, (), { Module.quorane.blurField(); });
// A text box the page made and focused during the tap on a field (a phone brings up its keyboard only
// then) goes once a frame has taken the end of that tap, unless the field became the one being edited.
EM_JS(void, quoraneSettleField, (), { Module.quorane.settleField(); });
// 0 nothing new, 1 the text changed (in *text, freed by the caller), 2 the edit ended.
EM_JS(int, quoraneFieldEvent, (char** text), {
    const q = Module.quorane;
    if (q.fieldChanged && q.field) {  // keys typed in a box focused during a tap wait for the app to take it
        q.fieldChanged = false;
        const typed = allocateUTF8(q.fieldValue);
        HEAP32[text >> 2] = typed;
        return 1;
    }
    if (q.fieldEnded) { q.fieldEnded = false; return 2; }
    return 0;
});

bool inTree(const Element& root, const Element* target) {
    if (&root == target) return true;
    for (const auto& c : root.children)
        if (inTree(*c, target)) return true;
    return false;
}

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
        quoraneReady(player_->sceneName().c_str());
        last_ = emscripten_get_now();
        return 0;
    }

    Player* player() const { return player_.get(); }

    // The browser's back (the phone's back gesture): ends the edit of a field first, else taps the
    // screen's back control. False when the screen has none (Home), so that the page lets the browser go
    // back.
    bool back() {
        if (focused_ && focusAlive()) {
            unfocus(true);
            return true;
        }
        Element* control = backControl(*player_);
        if (!control) return false;
        player_->tapElement(*control);
        return true;
    }

    // The text field a tap at a canvas point lands on, as the page needs it to focus its text box during
    // the tap: a JSON {name, multiline, limit, text, rect}, or null.
    std::string fieldAt(float x, float y) const {
        const Element* field = nullptr;
        for (const Element* e = player_->hitTest(x, y); e && !field; e = e->parent)
            if (e->isInput() && e->interactable()) field = e;
        if (!field) return "null";
        const Rect& r = field->rect;
        return nlohmann::json{{"name", field->name},
                              {"multiline", field->multiline()},
                              {"limit", field->characterLimit()},
                              {"text", field->text()},
                              {"rect", {r.x, r.y, r.w, r.h}}}
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    void frame() {
        const double now = emscripten_get_now();
        const float dt = std::clamp(float((now - last_) / 1000.0), 0.f, kMaxFrameTime);
        last_ = now;
        services_->pump();
        std::vector<Touch> touches = takeTouches();
        watchFieldTaps(touches);
        takeFieldEvents();
        player_->frame(dt, std::move(touches));
        services_->pump();
        if (Element* asked = player_->focusRequest()) {  // the app asked for a field to take the keys
            player_->clearFocusRequest();
            if (asked->isInput() && asked->interactable() && asked->visible()) focus(asked);
        }
        if (focused_ && !focusAlive()) unfocus(false);
        // What went wrong loading a screen or running a control goes to the log once.
        for (; problemsLogged_ < player_->problems().size(); ++problemsLogged_)
            services_->services().log->line(player_->problems()[problemsLogged_]);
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
                if (phase == kMoved && !touches_.isDown(id)) continue;
                touches_.push(t);
                if (t.phase == TouchPhase::Ended) pointers_.erase(int(raw[i * 4]));
            }
            if (n < 32) break;
        }
        return touches_.take();
    }

    // A tap on a text field edits it; a touch anywhere else ends the edit.
    void watchFieldTaps(const std::vector<Touch>& touches) {
        if (fieldPress_ && (!player_->sceneRoot() || !inTree(*player_->sceneRoot(), fieldPress_))) fieldPress_ = nullptr;
        for (const Touch& t : touches) {
            if (t.fingerId != 0) continue;
            if (t.phase == TouchPhase::Began) {
                Element* field = nullptr;
                for (Element* e = player_->hitTest(t.x, t.y); e && !field; e = e->parent)
                    if (e->isInput() && e->interactable()) field = e;
                if (focused_ && field != focused_ && focusAlive()) unfocus(true);
                fieldPress_ = field;
            } else if (t.phase == TouchPhase::Ended) {
                bool inside = false;
                if (fieldPress_)
                    for (Element* e = player_->hitTest(t.x, t.y); e; e = e->parent) inside = inside || e == fieldPress_;
                if (inside) focus(fieldPress_);
                fieldPress_ = nullptr;
                quoraneSettleField();
            }
        }
    }

    void takeFieldEvents() {
        for (char* text = nullptr;;) {
            const int event = quoraneFieldEvent(&text);
            if (event == 0) break;
            if (!focused_ || !focusAlive()) {
                std::free(text);
                unfocus(false);
                continue;
            }
            if (event == 1) {
                std::string typed = text ? text : "";
                std::free(text);
                text = nullptr;
                if (const int limit = focused_->characterLimit(); limit > 0) typed = firstCharacters(typed, limit);
                player_->changeInput(*focused_, typed);
                blinkStart_ = emscripten_get_now();
            } else {
                unfocus(true);
            }
        }
    }

    // The first `count` characters (not bytes) of a UTF-8 text.
    static std::string firstCharacters(const std::string& text, int count) {
        std::size_t i = 0;
        for (int n = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == count) break;
        return text.substr(0, i);
    }

    bool focusAlive() const {
        return focused_ && player_->sceneRoot() && inTree(*player_->sceneRoot(), focused_) &&
               focused_->serial == focusedSerial_ && !focused_->destroyed && focused_->visible();
    }

    void focus(Element* field) {
        if (field == focused_) return;
        if (focused_ && focusAlive()) unfocus(true);
        focused_ = field;
        focusedSerial_ = field->serial;
        blinkStart_ = emscripten_get_now();
        const Rect& r = field->rect;
        quoraneFocusField(field->name.c_str(), r.x, r.y, r.w, r.h, field->text().c_str(), field->characterLimit(), field->multiline());
    }

    void unfocus(bool notify) {
        Element* field = focused_;
        focused_ = nullptr;
        quoraneBlurField();
        if (notify && field && player_->sceneRoot() && inTree(*player_->sceneRoot(), field)) player_->endEditInput(*field);
    }

    PaintOptions paintOptions() const {
        PaintOptions o;
        if (!focused_) return o;
        o.focused = focused_;
        o.caret = focused_->text().size();
        o.caretVisible = std::fmod(emscripten_get_now() - blinkStart_, 1000.0) < 500.0;
        return o;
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

    // Draws again only what changed since the last drawing: nothing at all while no element is marked for
    // drawing, the field's caret stays and the page asks for nothing; the whole canvas for a new scene, a
    // new canvas size or a picture that arrived; else the areas where this list differs from the last.
    void draw() {
        const Element* root = player_->sceneRoot();
        if (!root) return;
        const bool asked = CanvasRasteriser::pageWantsDrawing();
        const PaintOptions options = paintOptions();
        if (!root->marks.paintBelow && !asked && options == drawnOptions_ && root == drawnRoot_) return;
        const float scale = asked || drawnScale_ == 0 ? CanvasRasteriser::pageScale() : drawnScale_;
        drawnOptions_ = options;
        if (scale != drawnScale_) outputScale = scale;
        drawnScale_ = scale;
        PaintSettings settings;
        settings.scale = scale;
        buildPaintList(*root, options, settings, list_);
        const bool whole = asked || root != drawnRoot_;
        drawnRoot_ = root;
        clearMarks(*root);
        std::vector<PaintRect> areas{list_.canvas};
        if (!whole) {
            areas = changes_.between(shown_, list_);
            CanvasRasteriser::takeEdgesWhole(list_, areas);
        }
        if (!areas.empty()) {
            rasteriser_->draw(list_, areas);
            if (CanvasRasteriser::pageChecksDrawing()) rasteriser_->check(list_);
            quoraneFrameDrawn(player_->sceneName().c_str(), int(player_->frameCount()), whole ? 1 : 0);
        }
        std::swap(shown_, list_);  // what the canvas shows now
    }

    // The list found what changed by comparing drawings: every mark is taken as seen.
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
    PaintList list_, shown_;  // the list being drawn, and the one the canvas shows
    PaintChanges changes_;
    const Element* drawnRoot_ = nullptr;
    float drawnScale_ = 0;
    double last_ = 0;
    TouchQueue touches_;
    std::map<int, int> pointers_;  // the page's pointer id -> finger id
    Element* focused_ = nullptr;     // the text field being edited
    int focusedSerial_ = 0;
    Element* fieldPress_ = nullptr;  // the field a touch began on
    double blinkStart_ = 0;
    PaintOptions drawnOptions_;
    std::size_t problemsLogged_ = 0;
};

WebApp* app = nullptr;

void frameOfPage(void*) { app->frame(); }

}  // namespace
}  // namespace quorane::backend

// What the page's tests ask: where an element is (a JSON [x, y, w, h] in canvas pixels, or null when there
// is no such element showing), and whether an element showing holds a text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorane_element_rect(const char* name) {
    static std::string answer;
    using quorane::backend::app;
    const quorane::Element* e = app && app->player() ? app->player()->findElement(name) : nullptr;
    if (!e || !e->visible()) return "null";
    answer = "[" + std::to_string(e->rect.x) + "," + std::to_string(e->rect.y) + "," + std::to_string(e->rect.w) + "," +
             std::to_string(e->rect.h) + "]";
    return answer.c_str();
}

// Where a tap reaches an element: the centre of its rectangle, as a JSON [x, y] in canvas pixels, while the
// element shows there and is what the touch lands on (itself or inside it: no panel, veil or transition over
// it, not clipped out of its list), a control taking taps; null otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorane_tap_point(const char* name) {
    static std::string answer;
    using quorane::backend::app;
    const quorane::Player* player = app ? app->player() : nullptr;
    const quorane::Element* e = player ? player->findElement(name) : nullptr;
    if (!e || e->destroyed || !e->visible() || ((e->isButton() || e->isInput()) && !e->interactable())) return "null";
    const float x = e->rect.x + e->rect.w / 2, y = e->rect.y + e->rect.h / 2;
    // The touch lands on the topmost element that catches touches there: the element itself or one inside it,
    // or, for an element that catches none (a label), the one holding it.
    const quorane::Element* hit = player->hitTest(x, y);
    bool reached = false;
    for (const quorane::Element* h = hit; h && !reached; h = h->parent) reached = h == e;
    for (const quorane::Element* h = e->parent; h && !reached && !e->blocksTouches(); h = h->parent) reached = h == hit;
    if (!reached) return "null";
    answer = "[" + std::to_string(x) + "," + std::to_string(y) + "]";
    return answer.c_str();
}

namespace {

bool showsText(const quorane::Element& e, const std::string& text) {
    if (!e.visible()) return false;
    if (e.text().find(text) != std::string::npos) return true;
    for (const auto& c : e.children)
        if (showsText(*c, text)) return true;
    return false;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int quorane_shows_text(const char* text) {
    using quorane::backend::app;
    const quorane::Element* root = app && app->player() ? app->player()->sceneRoot() : nullptr;
    return root && showsText(*root, text) ? 1 : 0;
}

// The text an element shows (empty when there is no such element showing).
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorane_element_text(const char* name) {
    static std::string answer;
    using quorane::backend::app;
    const quorane::Element* e = app && app->player() ? app->player()->findElement(name) : nullptr;
    answer = e && e->visible() ? e->text() : "";
    return answer.c_str();
}

// The page's own calls: the browser's back, and the field under a tap.
extern "C" EMSCRIPTEN_KEEPALIVE int quorane_back() {
    using quorane::backend::app;
    return app && app->player() && app->back() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* quorane_field_at(float x, float y) {
    static std::string answer;
    using quorane::backend::app;
    answer = app && app->player() ? app->fieldAt(x, y) : "null";
    return answer.c_str();
}

int main() {
    using quorane::backend::app;
    app = new quorane::backend::WebApp();
    if (app->start() != 0) return 1;
    // One frame per animation frame of the browser; the page lives as long as the tab.
    emscripten_set_main_loop_arg(quorane::backend::frameOfPage, nullptr, 0, false);
    return 0;
}
