// The windowed app: an SDL window showing the 1080 x 1920 canvas letterboxed, the frame loop, and input
// (mouse and touch as touches, the wheel, text fields).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/desktop/desktop.h"
#include "backends/desktop/desktop_input.h"
#include "backends/desktop/desktop_services.h"
#include "backends/desktop/fonts.h"
#include "backends/desktop/picker_inapp.h"
#include "backends/desktop/renderer.h"
#include "backends/desktop/sub_buffer.h"
#include "backends/desktop/text_input.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "runtime/player.h"
#include "runtime/touch_queue.h"

namespace quorane::backend {
namespace {

constexpr float kTapSlop = 24;       // canvas pixels a finger may move and still tap a field
constexpr float kWheelStep = 120;    // canvas pixels scrolled by one wheel notch
constexpr Uint32 kIdleWaitMs = 100;  // how long an idle window sleeps between frames
constexpr Uint32 kCaretBlinkMs = 530;
constexpr Uint32 kDoubleClickMs = 450;  // a second click within this on the same spot selects a word
constexpr float kMaxFrameTime = 0.1f;
constexpr std::size_t kGpuAreas = 4;  // areas drawn again at most per frame through OpenGL

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether `target` is still an element of the tree (compares addresses only: safe for freed elements).
bool inTree(const Element& root, const Element* target) {
    if (&root == target) return true;
    for (const auto& c : root.children)
        if (inTree(*c, target)) return true;
    return false;
}

class DesktopApp {
public:
    DesktopApp(const DesktopOptions& options, const BehaviourRegistry& registry)
        : options_(options), registry_(registry) {}
    ~DesktopApp();
    int run();

private:
    bool openWindow();
    void handle(const SDL_Event& ev);
    bool pickerEvent(const SDL_Event& ev);
    void watchPicker();
    void windowEvent(const SDL_WindowEvent& ev);
    void key(const SDL_KeyboardEvent& ev);
    void typed(const std::string& text);
    void watchFieldTaps(const std::vector<Touch>& touches);
    void focus(Element* field);
    void unfocus(bool notify);
    bool focusAlive();
    void edit(const TextEdit& result);
    void replaceSelection(const std::string& typed);
    bool hasSelection() const { return anchor_ != caret_; }
    std::string selectedText() const;
    void setPaused();
    void readDisplayRate();
    void setIcon();
    bool fitCanvas();
    void draw();
    void present();
    void reportFrames();
    bool toCanvas(float wx, float wy, float& cx, float& cy) const;
    SDL_Rect letterbox(int w, int h) const;
    DrawOptions drawOptions() const;

    const DesktopOptions& options_;
    const BehaviourRegistry& registry_;
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<SceneLibrary> scenes_;
    std::unique_ptr<Player> player_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* canvas_ = nullptr;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<Renderer> renderer_;
    // Through OpenGL on a CPU rasteriser: only the changed areas go to the window (else a whole swap).
    std::unique_ptr<SubBufferPresenter> subBuffer_;
    std::vector<SDL_Rect> toShow_;  // canvas areas drawn since the window last showed the canvas
    bool showWhole_ = true;         // the whole canvas must go to the window (new, resized, uncovered)

    // Touches waiting for a frame, and the fingers that are down (by the player's finger id).
    TouchQueue touches_;
    std::map<SDL_FingerID, int> fingers_;
    bool mouseDown_ = false;
    bool input_ = false;  // something happened since the last frame

    // The text field being edited.
    Element* focused_ = nullptr;
    int focusedSerial_ = 0;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;  // the other end of the selection; equal to the caret when nothing is selected
    Uint32 blinkStart_ = 0;
    Uint32 lastClick_ = 0;  // when the last click on a field ended, and where
    float lastClickX_ = 0, lastClickY_ = 0;
    Element* fieldPress_ = nullptr;  // a field a finger went down on
    float pressX_ = 0, pressY_ = 0;

    // The in-app file chooser: while it is open, input goes to it.
    InAppPicker* picker_ = nullptr;
    bool pickerShown_ = false, pickerMouse_ = false;
    unsigned pickerRevision_ = 0;
    std::optional<SDL_FingerID> pickerFinger_;

    // The event that wakes the window when an answer waits for the services' pump; one at a time.
    Uint32 wakeEvent_ = Uint32(-1);
    std::atomic<bool> wakePosted_{false};

    bool quit_ = false;
    int displayRate_ = 60;           // frames a second the window's display shows
    int canvasW_ = 0, canvasH_ = 0;  // the canvas texture: the window's picture, in output pixels
    bool redraw_ = true, represent_ = false;
    DrawOptions drawn_;  // the field's caret and selection as last drawn
    bool focusedWindow_ = true, minimized_ = false, paused_ = false;
    std::set<std::string> reported_;

    // What --frame-stats reports.
    long frames_ = 0, draws_ = 0;
    double slowest_ = 0;  // seconds: the longest frame since the last report
    std::size_t photosReported_ = 0;  // photos handed to the app, as last reported
    bool firstShown_ = false;
    bool deferredStarted_ = false;  // what start-up leaves until the first frame is shown has begun
    std::chrono::steady_clock::time_point lastReport_{};
};

DesktopApp::~DesktopApp() {
    // The app goes first (its objects may still use the services as they end), then what draws.
    player_.reset();
    scenes_.reset();
    renderer_.reset();
    fonts_.reset();
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    services_.reset();
}

bool DesktopApp::openWindow() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const int w = options_.width > 0 ? options_.width : 450, h = options_.height > 0 ? options_.height : 800;
    window_ = SDL_CreateWindow("Quorane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::cerr << "quorane: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    readDisplayRate();
    // SDL's software renderer unless SDL_RENDER_DRIVER names another: drawing only what changed at the
    // window's size, it costs a fraction of what OpenGL costs where no GPU does the work (Mesa then
    // rasterises on the CPU with several threads). Its picture goes to the window as it is, without an
    // OpenGL context behind it (which would load the whole GL stack for nothing).
    if (!envSet("SDL_RENDER_DRIVER")) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = driver && std::string(driver) == "software";
    if (software && !envSet("SDL_FRAMEBUFFER_ACCELERATION")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Through OpenGL on a CPU rasteriser (Mesa's llvmpipe), no rasterising threads: the few small areas a
    // frame draws cost far less on the drawing thread itself than handed to another thread (or one on
    // every core) and waited for. A GPU ignores it.
    if (!software && !envSet("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "0", 0);
    sdl_ = SDL_CreateRenderer(window_, -1,
                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) {
        std::cerr << "quorane: cannot draw in the window: " << SDL_GetError() << "\n";
        return false;
    }
    subBuffer_ = SubBufferPresenter::create(window_, sdl_);
    // Typed text arrives only while a field is being edited.
    SDL_StopTextInput();
    return true;
}

int DesktopApp::run() {
    // Where the session names no message bus, SDL's video start would have the bus library launch one (a
    // child process, waited for) for its screen saver and input method calls: a session without a bus
    // address has no input method on it to reach, so SDL is told there is none. Later users of the bus
    // (the notifications' look, after the first frame) see the environment as it was.
    const bool noBus = !envSet("DBUS_SESSION_BUS_ADDRESS");
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const auto sdl = initSdl(false);
    if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!sdl) {
        std::cerr << "quorane: cannot open the display: " << sdl.error() << "\n";
        return 1;
    }
    // SDL falls back to a driver without a screen when the display named cannot be opened.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        std::cerr << "quorane: cannot open the display (DISPLAY=" << (x ? x : "")
                  << ", WAYLAND_DISPLAY=" << (w ? w : "") << "); use `quorane script` for headless runs\n";
        return 1;
    }
    if (!openWindow()) return 1;

    services_ = std::make_unique<DesktopServices>(options_);
    platform::Services& services = services_->services();
    // An answer of a task or a worker wakes an idle window at once, instead of at its next look.
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ != Uint32(-1)) {
        services_->setWake([this] {
            if (wakePosted_.exchange(true)) return;
            SDL_Event ev{};
            ev.type = wakeEvent_;
            if (SDL_PushEvent(&ev) != 1) wakePosted_ = false;
        });
    }
    picker_ = &services_->inAppPicker();
    if (subBuffer_ && services.log)
        services.log->line(std::string("drawing through OpenGL on ") + subBuffer_->driverName() +
                           ": only the changed areas go to the window");
    picker_->attach(true);

    fonts_ = std::make_unique<Fonts>();
    if (!fonts_->usable()) std::cerr << "quorane: " << fonts_->problem() << "\n";
    renderer_ = std::make_unique<Renderer>(sdl_, *fonts_, 1.f);
    renderer_->setResources(services.resources);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl_, &info) == 0 && info.name && std::string(info.name) != "software")
        renderer_->setAreaLimit(kGpuAreas);

    std::vector<std::string> dirs = options_.sceneOverlay;
    dirs.push_back(scenesDir());
    scenes_ = std::make_unique<SceneLibrary>(dirs);
    if (!options_.openScene.empty()) {
        // Only a screen of the app's own library: the name never reaches a path unchecked.
        const std::vector<std::string> names = scenes_->names();
        if (std::find(names.begin(), names.end(), options_.openScene) == names.end()) {
            std::cerr << "quorane: there is no screen \"" << options_.openScene << "\"; the screens are:";
            for (const std::string& n : names) std::cerr << " " << n;
            std::cerr << "\n";
            return 2;
        }
    }
    player_ = std::make_unique<Player>(services, registry_, *scenes_);
    // Texts with an automatic height are measured with the fonts they are drawn in, at the size they are drawn.
    if (fonts_->usable()) player_->setTextMeasurer(fonts_->measurer(renderer_->scale()));
    if (auto launched = player_->launch(kFirstScene); !launched) {
        std::cerr << "quorane: the app did not start: " << launched.error() << "\n";
        return 1;
    }
    // The hub has started with the intro; the screen asked for replaces it before anything is drawn.
    if (!options_.openScene.empty()) player_->loadScene(options_.openScene);

    Uint64 last = SDL_GetPerformanceCounter();
    const double ticks = double(SDL_GetPerformanceFrequency());
    Uint64 due = last;  // when the next frame may start
    bool wasActive = false;
    while (!quit_) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        for (SDL_Event ev; SDL_PollEvent(&ev);) handle(ev);
        if (quit_) break;

        const float dt = std::clamp(float(double(frameStart - last) / ticks), 0.f, kMaxFrameTime);
        last = frameStart;
        services_->pump();
        std::vector<Touch> touches = touches_.take();
        watchFieldTaps(touches);
        const bool hadInput = input_ || !touches.empty();
        input_ = false;
        player_->frame(dt, std::move(touches));
        if (services_->quitRequested()) break;
        watchPicker();
        if (Element* asked = player_->focusRequest()) {  // the app asked for a field to take the keyboard
            player_->clearFocusRequest();
            if (asked->isInput() && asked->interactable() && asked->visible()) focus(asked);
        }
        if (focused_ && !focusAlive())
            unfocus(false);
        else if (focused_)
            caret_ = clampCaret(focused_->text(), caret_);

        // Something to draw: an element marked since the last drawing, or the field's caret or selection.
        const Element* root = player_->sceneRoot();
        const DrawOptions options = drawOptions();
        const bool changed = (root && root->marks.paintBelow) || !(options == drawn_);
        if (changed || redraw_) {
            drawn_ = options;
            draw();
            if (represent_) present();
        } else if (represent_) {
            present();
        }
        ++frames_;
        slowest_ = std::max(slowest_, double(SDL_GetPerformanceCounter() - frameStart) / ticks);
        if (options_.frameStats) reportFrames();
        if (!deferredStarted_ && draws_ > 0) {  // the first frame is on the screen
            deferredStarted_ = true;
            setIcon();
            services_->firstFrameShown();
        }

        // Sleep: until the next frame while something moves, else until an event (or a short while, so that
        // the screens' own steps and clocks still run).
        // Frames never come faster than the display shows them, whatever rate the app asks for.
        const bool active = player_->busy() || changed || hadInput || !touches_.idle();
        const int asked = player_->targetFrameRate() > 0 ? player_->targetFrameRate() : displayRate_;
        const Uint64 period = Uint64(ticks / std::clamp(asked, 1, displayRate_));
        const Uint64 now = SDL_GetPerformanceCounter();
        if (active) {
            if (!wasActive) due = frameStart;
            due += period;
            if (due + period < now) due = now;  // fell behind: carry on from here, without a burst
        } else {
            due = frameStart + period;
            Uint32 wait = kIdleWaitMs;
            if (focused_) {
                const Uint32 phase = (SDL_GetTicks() - blinkStart_) % kCaretBlinkMs;
                wait = std::min(wait, kCaretBlinkMs - phase + 1);
            }
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, int(wait))) handle(ev);
        }
        wasActive = active;
        // Until the next frame is due, events are handled as they come.
        for (Uint64 t = SDL_GetPerformanceCounter(); t < due && !quit_; t = SDL_GetPerformanceCounter()) {
            const int ms = int((due - t) * 1000 / Uint64(ticks));
            SDL_Event ev;
            if (ms <= 0 ? SDL_PollEvent(&ev) : SDL_WaitEventTimeout(&ev, ms)) {
                handle(ev);
            } else if (ms <= 0) {
                break;
            }
        }
    }
    return 0;
}

DrawOptions DesktopApp::drawOptions() const {
    DrawOptions o;
    if (focused_) {
        o.focused = focused_;
        o.caret = caret_;
        o.selectionFrom = std::min(anchor_, caret_);
        o.selectionTo = std::max(anchor_, caret_);
        o.caretVisible = ((SDL_GetTicks() - blinkStart_) / kCaretBlinkMs) % 2 == 0;
    }
    return o;
}

SDL_Rect DesktopApp::letterbox(int w, int h) const {
    const float k = std::min(float(w) / kCanvasWidth, float(h) / kCanvasHeight);
    const int cw = std::max(1, int(std::lround(kCanvasWidth * k))),
              ch = std::max(1, int(std::lround(kCanvasHeight * k)));
    return {(w - cw) / 2, (h - ch) / 2, cw, ch};
}

bool DesktopApp::toCanvas(float wx, float wy, float& cx, float& cy) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect box = letterbox(w, h);
    cx = (wx - float(box.x)) * kCanvasWidth / float(box.w);
    cy = (wy - float(box.y)) * kCanvasHeight / float(box.h);
    return cx >= 0 && cy >= 0 && cx < kCanvasWidth && cy < kCanvasHeight;
}

// One line a second: frames run and drawn so far, and the longest frame (ms) since the last line. The
// first line gives the moment the first frame was shown, on the monotonic clock (seconds), so that a
// benchmark can tell the time to the first frame. Each time the photo loader has handed out more photos, a
// line with their count and the moment, so that it can tell when a screenful of photos showed.
void DesktopApp::reportFrames() {
    const auto now = std::chrono::steady_clock::now();
    const auto seconds = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(t.time_since_epoch()).count();
    };
    if (!firstShown_ && draws_ > 0) {
        firstShown_ = true;
        std::cout << "first-frame " << std::fixed << seconds(now) << std::endl;
        lastReport_ = now;
    }
    if (const std::size_t photos = services_->photosAnswered(); photos != photosReported_) {
        photosReported_ = photos;
        std::cout << "photos " << photos << " at " << std::fixed << seconds(now) << std::endl;
    }
    if (now - lastReport_ < std::chrono::seconds(1)) return;
    lastReport_ = now;
    std::cout << "frames " << frames_ << " draws " << draws_ << " at " << std::fixed << seconds(now) << " slowest "
              << slowest_ * 1000 << std::endl;
    slowest_ = 0;
}

// Only the areas whose picture changed are drawn again, over what the canvas kept; everything when the
// canvas is new or lost, and while the file chooser lies over the app.
void DesktopApp::draw() {
    ++draws_;
    const int w = canvasW_, h = canvasH_;
    if (!fitCanvas()) return;
    const bool whole = redraw_ || w != canvasW_ || h != canvasH_ || (picker_ && picker_->isOpen());
    redraw_ = false;
    SDL_SetRenderTarget(sdl_, canvas_);
    if (Element* root = player_->sceneRoot()) {
        const DrawOptions options = drawOptions();
        if (whole) {
            renderer_->draw(*root, options);
            renderer_->forgetDrawn();
            renderer_->changedAreas(*root, options);
            showWhole_ = true;
        } else if (const std::vector<SDL_Rect> areas = renderer_->changedAreas(*root, options); !areas.empty()) {
            renderer_->drawAreas(*root, areas, options);
            toShow_.insert(toShow_.end(), areas.begin(), areas.end());
        } else {
            SDL_SetRenderTarget(sdl_, nullptr);
            return;  // nothing that shows changed
        }
    } else if (whole) {
        renderer_->draw(Element{}, {});
        showWhole_ = true;
    }
    if (picker_ && picker_->isOpen()) renderer_->drawOver(picker_->tree());
    SDL_SetRenderTarget(sdl_, nullptr);
    represent_ = true;
    // Sprites that name no picture are told once, in the log.
    if (platform::Log* log = services_->services().log)
        for (const std::string& name : renderer_->missingSprites())
            if (reported_.insert(name).second) log->line("no picture for the sprite \"" + name + "\"");
}

// The window's icon, set once the first frame is shown (its picture is decoded then).
void DesktopApp::setIcon() {
    const platform::Resources* resources = services_->services().resources;
    if (!resources) return;
    if (auto path = resources->locate("img/icon", {".png"}))
        if (SDL_Surface* icon = IMG_Load(path->c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
}

void DesktopApp::readDisplayRate() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    displayRate_ = std::clamp(hz > 0 ? hz : 60, 24, 240);
}

// The canvas is drawn at the size it shows in the window (the renderer scales the 1080 x 1920 reference
// canvas to it), so no pixel is drawn that the window does not show. Made again when the window's size
// changes.
bool DesktopApp::fitCanvas() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    const SDL_Rect box = letterbox(w, h);
    if (canvas_ && box.w == canvasW_ && box.h == canvasH_) return true;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, box.w, box.h);
    if (!canvas_) {
        canvasW_ = canvasH_ = 0;
        std::cerr << "quorane: cannot make the canvas: " << SDL_GetError() << "\n";
        return false;
    }
    canvasW_ = box.w;
    canvasH_ = box.h;
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    const float was = renderer_->scale();
    renderer_->setScale(float(box.w) / kCanvasWidth);
    outputScale = renderer_->scale();  // the setters' rule of whole pixels follows the window
    // A text breaks into lines where the font of its drawn size breaks it: the heights follow the window.
    if (player_ && fonts_->usable() && renderer_->scale() != was)
        player_->setTextMeasurer(fonts_->measurer(renderer_->scale()));
    return true;
}

void DesktopApp::present() {
    represent_ = false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    const SDL_Rect box = letterbox(w, h);
    const bool fits = canvas_ && box.w == canvasW_ && box.h == canvasH_;
    if (subBuffer_ && fits && !showWhole_) {
        // The back buffer still holds the last picture: only what changed is copied into it and shown.
        std::vector<SDL_Rect> shown;
        shown.reserve(toShow_.size());
        for (const SDL_Rect& a : toShow_) {
            const SDL_Rect d{a.x + box.x, a.y + box.y, a.w, a.h};
            SDL_RenderCopy(sdl_, canvas_, &a, &d);
            shown.push_back(d);
        }
        toShow_.clear();
        if (!shown.empty()) subBuffer_->show(shown);
        return;
    }
    SDL_SetRenderDrawColor(sdl_, 16, 16, 20, 255);
    SDL_RenderClear(sdl_);
    if (canvas_) {
        // A canvas made for another size shows scaled until the next drawing remakes it.
        SDL_SetTextureScaleMode(canvas_, fits ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopy(sdl_, canvas_, nullptr, &box);
    }
    if (subBuffer_)
        subBuffer_->show({SDL_Rect{0, 0, w, h}});
    else
        SDL_RenderPresent(sdl_);
    showWhole_ = !fits;
    toShow_.clear();
}

// ---- Events ------------------------------------------------------------------------------------------

void DesktopApp::handle(const SDL_Event& ev) {
    if (ev.type == wakeEvent_) {  // an answer waits: the next frame pumps it
        wakePosted_ = false;
        return;
    }
    if (picker_ && picker_->isOpen() && pickerEvent(ev)) return;
    switch (ev.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            windowEvent(ev.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
            redraw_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            renderer_->dropTextures();
            redraw_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            float x, y;
            if (!toCanvas(float(ev.button.x), float(ev.button.y), x, y) || touches_.isDown(0)) break;
            mouseDown_ = true;
            touches_.push({0, TouchPhase::Began, x, y});
            break;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            float x, y;
            toCanvas(float(ev.motion.x), float(ev.motion.y), x, y);
            touches_.push({0, TouchPhase::Moved, x, y});
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            float x, y;
            toCanvas(float(ev.button.x), float(ev.button.y), x, y);
            mouseDown_ = false;
            touches_.push({0, TouchPhase::Ended, x, y});
            break;
        }
        case SDL_FINGERDOWN: {
            if (fingers_.count(ev.tfinger.fingerId)) break;
            std::set<int> taken;
            for (auto& [f, id] : fingers_) taken.insert(id);
            if (mouseDown_) taken.insert(0);
            int id = 0;
            while (taken.count(id)) ++id;
            fingers_[ev.tfinger.fingerId] = id;
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            float x, y;
            toCanvas(ev.tfinger.x * float(w), ev.tfinger.y * float(h), x, y);
            touches_.push({id, TouchPhase::Began, x, y});
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(ev.tfinger.fingerId);
            if (it == fingers_.end()) break;
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            float x, y;
            toCanvas(ev.tfinger.x * float(w), ev.tfinger.y * float(h), x, y);
            touches_.push({it->second, ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, x, y});
            if (ev.type == SDL_FINGERUP) fingers_.erase(it);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float x, y;
            if (!player_->sceneRoot() || !toCanvas(float(mx), float(my), x, y)) break;
            float dy = ev.wheel.preciseY;
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            if (wheelScroll(*player_, x, y, -dy * kWheelStep)) input_ = true;
            break;
        }
        case SDL_TEXTINPUT:
            if (focused_) typed(ev.text.text);
            break;
        case SDL_KEYDOWN:
            key(ev.key);
            break;
        default:
            break;
    }
}

// While the file chooser is open it takes the pointer, the first finger, the wheel and the keys (Escape
// cancels); window events still reach the app.
bool DesktopApp::pickerEvent(const SDL_Event& ev) {
    float x = 0, y = 0;
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || pickerMouse_) break;
            toCanvas(float(ev.button.x), float(ev.button.y), x, y);
            pickerMouse_ = true;
            picker_->touch(TouchPhase::Began, x, y);
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !pickerMouse_) break;
            toCanvas(float(ev.motion.x), float(ev.motion.y), x, y);
            picker_->touch(TouchPhase::Moved, x, y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !pickerMouse_) break;
            toCanvas(float(ev.button.x), float(ev.button.y), x, y);
            pickerMouse_ = false;
            picker_->touch(TouchPhase::Ended, x, y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.type == SDL_FINGERDOWN && !pickerFinger_) pickerFinger_ = ev.tfinger.fingerId;
            if (pickerFinger_ != ev.tfinger.fingerId) break;
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            toCanvas(ev.tfinger.x * float(w), ev.tfinger.y * float(h), x, y);
            const TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                               : TouchPhase::Moved;
            if (phase == TouchPhase::Ended) pickerFinger_.reset();
            picker_->touch(phase, x, y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float dy = ev.wheel.preciseY;
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            picker_->wheel(-dy * kWheelStep);
            break;
        }
        case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_ESCAPE) picker_->cancel();
            break;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_KEYUP:
            break;
        default:
            return false;
    }
    input_ = true;
    return true;
}

// Opening the chooser ends the app's touches (released off the canvas, so that they tap nothing) and the
// edit of a field; any change of the chooser's picture redraws the window.
void DesktopApp::watchPicker() {
    const bool open = picker_ && picker_->isOpen();
    if (open && !pickerShown_) {
        touches_.releaseAll(-kCanvasWidth, -kCanvasHeight);
        fingers_.clear();
        mouseDown_ = false;
        fieldPress_ = nullptr;
        if (focused_) unfocus(focusAlive());
    }
    if (open != pickerShown_) {
        pickerShown_ = open;
        pickerMouse_ = false;
        pickerFinger_.reset();
        redraw_ = true;
    }
    if (picker_ && picker_->revision() != pickerRevision_) {
        pickerRevision_ = picker_->revision();
        redraw_ = true;
    }
}

void DesktopApp::windowEvent(const SDL_WindowEvent& ev) {
    switch (ev.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            redraw_ = true;  // at the new size
            represent_ = showWhole_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            represent_ = showWhole_ = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            readDisplayRate();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusedWindow_ = true;
            setPaused();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusedWindow_ = false;
            setPaused();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            setPaused();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            represent_ = showWhole_ = true;
            setPaused();
            break;
        default:
            break;
    }
}

void DesktopApp::setPaused() {
    const bool paused = !focusedWindow_ || minimized_;
    if (paused == paused_) return;
    paused_ = paused;
    player_->setApplicationPaused(paused);
    services_->setFocus(!paused);
    input_ = true;
}

// A tap on a text field starts editing it; a touch anywhere else ends the edit.
void DesktopApp::watchFieldTaps(const std::vector<Touch>& touches) {
    if (fieldPress_ && (!player_->sceneRoot() || !inTree(*player_->sceneRoot(), fieldPress_))) fieldPress_ = nullptr;
    for (const Touch& t : touches) {
        if (t.fingerId != 0) continue;
        if (t.phase == TouchPhase::Began) {
            Element* field = nullptr;
            for (Element* e = player_->hitTest(t.x, t.y); e; e = e->parent)
                if (e->isInput() && e->interactable()) {
                    field = e;
                    break;
                }
            if (focused_ && field != focused_ && focusAlive()) unfocus(true);
            fieldPress_ = field;
            pressX_ = t.x;
            pressY_ = t.y;
        } else if (t.phase == TouchPhase::Moved) {
            if (std::hypot(t.x - pressX_, t.y - pressY_) > kTapSlop) fieldPress_ = nullptr;
        } else if (t.phase == TouchPhase::Ended) {
            if (fieldPress_) {
                bool inside = false;
                for (Element* e = player_->hitTest(t.x, t.y); e; e = e->parent) inside = inside || e == fieldPress_;
                if (inside) {
                    // A click places the caret; with Shift it extends the selection; a double click selects
                    // the word.
                    const bool wasFocused = focused_ == fieldPress_;
                    focus(fieldPress_);
                    const std::size_t at = caretAt(*fonts_, *focused_, caret_, t.x, t.y);
                    const Uint32 nowMs = SDL_GetTicks();
                    const bool twice = wasFocused && nowMs - lastClick_ < kDoubleClickMs &&
                                       std::hypot(t.x - lastClickX_, t.y - lastClickY_) < kTapSlop;
                    if (twice) {
                        const auto [first, last] = wordAt(focused_->text(), at);
                        anchor_ = first;
                        caret_ = last;
                    } else {
                        caret_ = at;
                        if (!(wasFocused && (SDL_GetModState() & KMOD_SHIFT))) anchor_ = at;
                    }
                    lastClick_ = twice ? 0 : nowMs;
                    lastClickX_ = t.x;
                    lastClickY_ = t.y;
                    blinkStart_ = nowMs;
                    input_ = true;
                }
            }
            fieldPress_ = nullptr;
        }
    }
}

// ---- Text fields -------------------------------------------------------------------------------------

bool DesktopApp::focusAlive() {
    return focused_ && player_->sceneRoot() && inTree(*player_->sceneRoot(), focused_) &&
           focused_->serial == focusedSerial_ && !focused_->destroyed && focused_->visible();
}

void DesktopApp::focus(Element* field) {
    if (field == focused_) return;
    if (focused_ && focusAlive()) unfocus(true);
    focused_ = field;
    focusedSerial_ = field->serial;
    caret_ = field->text().size();
    anchor_ = caret_;
    blinkStart_ = SDL_GetTicks();
    // Where the input method shows its candidates.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect box = letterbox(w, h);
    const float k = float(box.w) / kCanvasWidth;
    SDL_Rect r{box.x + int(field->rect.x * k), box.y + int(field->rect.y * k), int(field->rect.w * k),
               int(field->rect.h * k)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void DesktopApp::unfocus(bool notify) {
    Element* field = focused_;
    focused_ = nullptr;
    SDL_StopTextInput();
    if (notify && field && player_->sceneRoot() && inTree(*player_->sceneRoot(), field)) player_->endEditInput(*field);
}

void DesktopApp::edit(const TextEdit& result) {
    if (!focusAlive()) {
        unfocus(false);
        return;
    }
    Element* field = focused_;
    player_->changeInput(*field, result.text);
    // The change handler may have removed the field.
    if (!focusAlive()) {
        unfocus(false);
        return;
    }
    caret_ = caretAfterChange(field->text(), result.caret);
    anchor_ = caret_;
    blinkStart_ = SDL_GetTicks();
    input_ = true;
}

void DesktopApp::typed(const std::string& text) {
    if (!focusAlive()) return;
    replaceSelection(text);
}

void DesktopApp::replaceSelection(const std::string& typed) {
    edit(replaceRange({focused_->text(), caret_}, anchor_, caret_, typed, focused_->multiline()));
}

std::string DesktopApp::selectedText() const {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    return focused_ && to <= focused_->text().size() ? focused_->text().substr(from, to - from) : std::string();
}

void DesktopApp::key(const SDL_KeyboardEvent& ev) {
    // Without a field being edited, Escape is the screen's back control.
    if (!focused_ || !focusAlive()) {
        if (focused_) unfocus(false);
        if (ev.keysym.sym == SDLK_ESCAPE && !ev.repeat) {
            if (Element* back = backControl(*player_)) player_->tapElement(*back);
            input_ = true;
        }
        // The arrow keys turn a screen's pages where it has them (the reader's chapters).
        if (ev.keysym.sym == SDLK_LEFT || ev.keysym.sym == SDLK_RIGHT) {
            if (Element* turn = controlNamed(*player_, ev.keysym.sym == SDLK_LEFT ? "btnAnterior" : "btnProximo"))
                player_->tapElement(*turn);
            input_ = true;
        }
        return;
    }
    const std::string& text = focused_->text();
    const bool ctrl = (ev.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (ev.keysym.mod & KMOD_SHIFT) != 0;
    // A move with Shift extends the selection; without it the selection goes.
    auto moved = [&](std::size_t to) {
        caret_ = to;
        if (!shift) anchor_ = to;
        blinkStart_ = SDL_GetTicks();
        input_ = true;
    };
    auto copySelection = [&] {
        if (hasSelection()) SDL_SetClipboardText(selectedText().c_str());
    };
    switch (ev.keysym.sym) {
        case SDLK_BACKSPACE:
            if (hasSelection())
                replaceSelection("");
            else
                edit(deleteBackward({text, caret_}));
            break;
        case SDLK_DELETE:
            if (hasSelection())
                replaceSelection("");
            else
                edit(deleteForward({text, caret_}));
            break;
        case SDLK_LEFT:
            moved(hasSelection() && !shift ? std::min(anchor_, caret_) : previousCharacter(text, caret_));
            break;
        case SDLK_RIGHT:
            moved(hasSelection() && !shift ? std::max(anchor_, caret_) : nextCharacter(text, caret_));
            break;
        case SDLK_HOME:
            moved(lineStart(text, caret_, focused_->multiline()));
            break;
        case SDLK_END:
            moved(lineEnd(text, caret_, focused_->multiline()));
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (focused_->multiline())
                replaceSelection("\n");
            else
                unfocus(true);
            break;
        case SDLK_ESCAPE:
            unfocus(true);
            break;
        case SDLK_TAB: {
            // The next field (Shift: the previous one) takes the keyboard, its whole text selected.
            Element* next = player_->sceneRoot() ? nextField(*player_->sceneRoot(), focused_, shift) : nullptr;
            if (next && next != focused_) {
                focus(next);
                anchor_ = 0;
                caret_ = next->text().size();
                input_ = true;
            }
            break;
        }
        case SDLK_a:
            if (ctrl) {
                anchor_ = 0;
                caret_ = text.size();
                input_ = true;
            }
            break;
        case SDLK_c:
            if (ctrl) copySelection();
            break;
        case SDLK_x:
            if (ctrl && hasSelection()) {
                copySelection();
                replaceSelection("");
            }
            break;
        case SDLK_v:
            if (ctrl && SDL_HasClipboardText()) {
                char* clip = SDL_GetClipboardText();
                const std::string pasted = clip ? clip : "";
                SDL_free(clip);
                replaceSelection(pasted);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void showStartMessage(const std::string& title, const std::string& text) {
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

int runDesktopApp(const DesktopOptions& options, const BehaviourRegistry& registry) {
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("SDL_VIDEODRIVER")) {
        std::cerr << "quorane: no display found (DISPLAY/WAYLAND_DISPLAY unset); use `quorane script` for headless "
                     "runs\n";
        return 1;
    }
    DesktopApp app(options, registry);
    return app.run();
}

}  // namespace quorane::backend
