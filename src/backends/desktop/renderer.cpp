#include "backends/desktop/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/resources.h"
#include "platform/touch.h"
#include "runtime/particles.h"

namespace quorane::backend {

namespace {

SDL_Rect sdlPixels(const PaintTransform& xf, const Rect& r) {
    const PaintRect p = xf.pixels(r);
    return {p.x, p.y, p.w, p.h};
}

}  // namespace


Renderer::Renderer(SDL_Renderer* sdl, Fonts& fonts, float scale)
    : sdl_(sdl), scale_(scale), raster_(sdl, fonts, scale) {}

// The textures belong to the SDL renderer, so this object has to be destroyed before
// SDL_DestroyRenderer is called on it.
Renderer::~Renderer() {
    dropTextures();
}

void Renderer::setScale(float scale) {
    if (scale == scale_) return;
    scale_ = scale;
    raster_.setScale(scale);
    dropBackdrop();
}

void Renderer::setResources(const platform::Resources* resources) {
    raster_.setResources(resources);
}

void Renderer::dropTextures() {
    raster_.dropTextures();
    dropBackdrop();
}

void Renderer::dropLayers() {
    raster_.dropLayers();
    dropBackdrop();
}

void Renderer::dropBackdrop() {
    if (backdrop_.texture) SDL_DestroyTexture(backdrop_.texture);
    backdrop_ = {};
    backdropValid_ = useBackdrop_ = false;
    planned_ = nullptr;
}

// The tree as a paint list, at the current scale. Groups go on layers only where the target is a texture.
void Renderer::build(const Element& root, const DrawOptions& options) {
    PaintSettings settings;
    settings.scale = scale_;
    settings.layerDepth = SDL_GetRenderTarget(sdl_) ? kMaxLayerDepth : 0;
    buildPaintList(root, options, settings, list_);
}

// Starts from white, so nothing of the earlier content stays. The records used by changedAreas()
// are not updated here; a caller that mixes both ways has to bring them in line, as
// OffscreenCanvas::draw() does.
void Renderer::draw(const Element& root, const DrawOptions& options) {
    paint(root, options, true);
}

// Leaves what is already on the target and draws over it, with default options, so without a
// focused field.
void Renderer::drawOver(const Element& root) {
    paint(root, {}, false);
}

void Renderer::paint(const Element& root, const DrawOptions& options, bool clear) {
    build(root, options);
    if (raster_.begin(true)) dropBackdrop();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
    if (clear) SDL_RenderClear(sdl_);
    const SDL_Rect canvas{list_.canvas.x, list_.canvas.y, list_.canvas.w, list_.canvas.h};
    raster_.rasterise(list_, canvas);
    raster_.end();
}

// The pixels a particle effect's pieces cover, which may fly far outside the element's rectangle.
void Renderer::addParticleBounds(const Element& e, const Xf& xf, SDL_Rect& r) {
    for (const Particle& p : e.particles()->particles()) {
        const int reach = int(std::ceil(p.size * std::max(1.f, p.stretch) * std::max(xf.sx, xf.sy)));
        const SDL_Rect pr{int(xf.x(e.rect.x + p.x)) - reach, int(xf.y(e.rect.y + p.y)) - reach, 2 * reach, 2 * reach};
        SDL_UnionRect(&r, &pr, &r);
    }
}


// ---- What changed since the last drawing --------------------------------------------------------------

namespace {

std::uint64_t areaOf(const SDL_Rect& r) { return std::uint64_t(std::max(0, r.w)) * std::uint64_t(std::max(0, r.h)); }

// What an element covered is kept on it in output pixels (whole numbers).
SDL_Rect pixelsOf(const Rect& r) { return {int(r.x), int(r.y), int(r.w), int(r.h)}; }
Rect keptOf(const SDL_Rect& r) { return {float(r.x), float(r.y), float(r.w), float(r.h)}; }

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

void addArea(std::vector<SDL_Rect>& out, const SDL_Rect& r) {
    if (!empty(r)) out.push_back(r);
}

void join(SDL_Rect& into, const SDL_Rect& r) {
    if (empty(r)) return;
    if (empty(into))
        into = r;
    else
        SDL_UnionRect(&into, &r, &into);
}

// Clears the marks of a subtree that draws nothing now (hidden, or away from its clip).
void clearMarks(const Element& e) {
    e.marks.paint = e.marks.subtree = e.marks.paintBelow = false;
    e.drawn.gone = {};
    for (const auto& c : e.children)
        if (c->marks.paintBelow) clearMarks(*c);
}

}  // namespace

// The pixels an element's own drawing may touch: its rectangle, its shadow, a text running over its box.
SDL_Rect Renderer::ownBounds(const Element& e, const Xf& xf) {
    SDL_Rect r = sdlPixels(xf, e.rect);
    if (e.particles()) addParticleBounds(e, xf, r);
    if (e.shadow()) {
        const int m = int(std::ceil((2 * kShadowBlur + kShadowDrop) * scale_ * std::max(xf.sx, xf.sy) / scale_)) + 2;
        const SDL_Rect s{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
        SDL_UnionRect(&r, &s, &r);
    }
    if (e.hasText() && !e.isInput() && !e.text().empty()) {
        // A text block may run over its box: its laid-out size, placed as drawText places it.
        TextStyle st;
        st.family = familyOf(e.font());
        st.bold = e.bold();
        st.italic = e.italic();
        st.size = e.fontSize() * scale_;
        st.wrap = e.wrap();
        st.width = std::max(1.f, (e.rect.w - 2 * e.padding()) * scale_);
        st.align = e.hAlign();
        st.rich = true;
        st.scale = scale_;
        const std::string shown = raster_.shownText(e.text(), st.family);
        if (const TextLayout* layout = raster_.textLayout(shown, st, e.textColor())) {
            const float kx = xf.sx / scale_, ky = xf.sy / scale_;
            const float ix = xf.x(e.rect.x + e.padding()), iy = xf.y(e.rect.y + e.padding());
            const float iw = std::max(0.f, e.rect.w - 2 * e.padding()) * xf.sx,
                        ih = std::max(0.f, e.rect.h - 2 * e.padding()) * xf.sy;
            const float bw = layout->width * kx, bh = layout->height * ky;
            const float hf = e.hAlign() == HAlign::Center ? 0.5f : e.hAlign() == HAlign::Right ? 1.f : 0.f;
            const float vf = e.vAlign() == VAlign::Middle ? 0.5f : e.vAlign() == VAlign::Bottom ? 1.f : 0.f;
            const SDL_Rect block{int(std::floor(ix + (iw - bw) * hf)) - 2, int(std::floor(iy + (ih - bh) * vf)) - 2,
                                 int(std::ceil(bw)) + 8, int(std::ceil(bh)) + 6};
            SDL_UnionRect(&r, &block, &r);
        }
    }
    return r;
}

// Where an element lies against the backdrop's place, in drawing order: before it (in the backdrop), an
// ancestor of the first element not in it (its own looks are in it), or from it on.
Renderer::Place Renderer::placeOf(const Element& e) const {
    const std::vector<const Element*>& chain = backdrop_.chain;
    if (chain.empty()) return Place::From;
    const Element* below = nullptr;
    for (const Element* a = &e; a; below = a, a = a->parent) {
        const auto at = std::find(chain.begin(), chain.end(), a);
        if (at == chain.end()) continue;
        const std::size_t depth = std::size_t(at - chain.begin());
        if (depth + 1 == chain.size()) return Place::From;  // the first element not in it, or inside it
        if (!below) return Place::Ancestor;
        // `below` is the child of a chain element on the way to `e`: before the chain's next one, or after.
        const auto& kids = a->children;
        const std::size_t next = backdrop_.index[depth + 1];
        for (std::size_t i = 0; i < next && i < kids.size(); ++i)
            if (kids[i].get() == below) return Place::Before;
        return Place::From;
    }
    return Place::From;
}

// Follows the marks down the tree in drawing order: what changed adds what it covered before and what it
// covers now; a subtree that changed whole (or inside one that did) is measured again throughout. Notes
// the first change, and whether anything before the backdrop's place changed.
SDL_Rect Renderer::noteMarked(const Element& e, const Xf& parent, float alpha, const SDL_Rect& clip, bool forced,
                              Place place, std::vector<SDL_Rect>& changed) {
    Element::Marks& m = e.marks;
    Element::Drawn& d = e.drawn;
    const bool whole = forced || m.subtree;
    const bool own = whole || m.paint;
    const SDL_Rect lost = pixelsOf(d.gone);
    const SDL_Rect covered = whole ? pixelsOf(d.all) : own ? pixelsOf(d.own) : SDL_Rect{0, 0, 0, 0};
    m.paint = m.subtree = m.paintBelow = false;

    const float a = alpha * e.alpha() * e.animAlpha();
    const Xf xf = parent.scaledFor(e);
    bool shows = e.active() && !e.destroyed && a > 0.002f && xf.sx > 0.001f && xf.sy > 0.001f;
    if (shows && e.layoutCache.valid) {
        const Rect& x = e.extent;
        const SDL_Rect ink = sdlPixels(xf, {x.x - kInkMargin, x.y - kInkMargin, x.w + 2 * kInkMargin, x.h + 2 * kInkMargin});
        shows = SDL_HasIntersection(&ink, &clip);
    }
    // A change counts where it touches pixels: what the element covered before, what it left, or what it
    // draws now. A hidden element that changed while hidden changes nothing on screen (nor the backdrop).
    if ((own && (shows || !empty(covered))) || !empty(lost)) {
        if (!firstChange_) firstChange_ = &e;
        if (place != Place::From) backdropValid_ = false;
    }
    addArea(changed, lost);
    d.gone = {};
    addArea(changed, covered);
    if (!shows) {
        for (const auto& c : e.children)
            if (c->marks.paintBelow) clearMarks(*c);
        if (whole) d.own = d.all = {};
        else if (own) d.own = {};
        return pixelsOf(d.all);
    }
    if (own) {
        SDL_Rect bounds = ownBounds(e, xf);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) bounds = {0, 0, 0, 0};
        addArea(changed, bounds);
        d.own = keptOf(bounds);
    }
    SDL_Rect all = whole ? pixelsOf(d.own) : pixelsOf(d.all);
    if (!whole) join(all, pixelsOf(d.own));
    if (!e.children.empty()) {
        SDL_Rect inner = clip;
        const SDL_Rect box = sdlPixels(xf, e.rect);
        if (!e.scrollable() || SDL_IntersectRect(&box, &clip, &inner)) {
            // The children's places against the backdrop's: the chain's next element, those before it, after.
            const std::vector<const Element*>& chain = backdrop_.chain;
            std::size_t depth = 0;
            const bool onChain = place == Place::Ancestor && backdropValid_;
            if (onChain) depth = std::size_t(std::find(chain.begin(), chain.end(), &e) - chain.begin());
            Place childPlace = place == Place::Ancestor ? Place::Before : place;
            for (const auto& c : e.children) {
                Place here = childPlace;
                if (onChain && depth + 1 < chain.size() && c.get() == chain[depth + 1]) {
                    here = depth + 2 == chain.size() ? Place::From : Place::Ancestor;
                    childPlace = Place::From;
                }
                if (whole || c->marks.paintBelow) join(all, noteMarked(*c, xf, a, inner, whole, here, changed));
            }
        } else {
            for (const auto& c : e.children)
                if (c->marks.paintBelow) clearMarks(*c);
        }
    }
    d.all = keptOf(all);
    return all;
}

// What drawing an element's own pixels costs, roughly: nothing, a plain opaque fill, or more (a shape, a
// blend, a texture).
std::uint8_t Renderer::drawCost(const Element& e, float alpha) {
    const bool shows = e.color().a > 0.002f || e.isProgress() || e.shadow() || !e.sprite().empty() || e.picture() ||
                       (e.hasText() && !e.text().empty()) || e.isInput() || e.particles() || e.borderWidth() > 0;
    if (!shows) return 0;
    const bool plain = e.color().a * alpha >= 0.999f && e.radius() <= 0 && !e.isProgress() && !e.shadow() &&
                       e.sprite().empty() && !e.picture() && !(e.hasText() && !e.text().empty()) && !e.isInput() &&
                       !e.particles() && e.borderWidth() <= 0 && !e.hasFill();
    return plain ? 1 : 3;
}

// What drawing the elements before `upTo` (in drawing order) costs in the areas, against a copy of the
// backdrop there (about two plain fills): worth it with a few shapes, texts or blended layers beneath.
bool Renderer::worthBackdrop(const Element& root, const Element* upTo, const std::vector<SDL_Rect>& areas) const {
    std::vector<const Element*> around;  // upTo's ancestors: looked into whether or not they meet the areas
    for (const Element* a = upTo->parent; a; a = a->parent) around.push_back(a);
    int cost = 1;  // the white the areas start from
    bool reached = false;
    const std::function<void(const Element&, float)> walk = [&](const Element& e, float alpha) {
        if (reached || cost >= 4) return;
        if (&e == upTo) {
            reached = true;
            return;
        }
        const float a = alpha * e.alpha() * e.animAlpha();
        if (!e.active() || e.destroyed || a <= 0.002f) return;
        const auto meets = [&](const Rect& kept) {
            const SDL_Rect r = pixelsOf(kept);
            return std::any_of(areas.begin(), areas.end(), [&](const SDL_Rect& area) {
                return SDL_HasIntersection(&r, &area) == SDL_TRUE;
            });
        };
        if (!meets(e.drawn.all) && std::find(around.begin(), around.end(), &e) == around.end()) return;
        if (meets(e.drawn.own)) cost += drawCost(e, a);
        for (const auto& c : e.children) walk(*c, a);
    };
    walk(root, 1);
    return cost >= 4;
}

// After a pass: whether to make a backdrop. It is made where the first change stood, at the same element,
// two passes running (an animation going on), with a few elements beneath it; again further on only after
// a while. A change inside a group drawn on a layer counts at the outermost such group.
void Renderer::planBackdrop(const Element& root, const std::vector<SDL_Rect>& areas) {
    constexpr long kRemakeAfter = 30;  // passes before a backdrop that still holds is made further on
    const Element* first = firstChange_;
    for (const Element* a = first; a; a = a->parent)
        if (a->alpha() * a->animAlpha() < 0.995f && !a->children.empty()) first = a;
    useBackdrop_ = backdropValid_ && worthBackdrop(root, backdrop_.chain.back(), areas);
    planned_ = nullptr;
    const bool steady = first && first != &root && first == lastChange_ && first->serial == lastChangeSerial_;
    bool further = false;
    if (steady && backdropValid_ && pass_ - backdrop_.made >= kRemakeAfter && first != backdrop_.chain.back())
        further = placeOf(*first) == Place::From;
    if (steady && (!backdropValid_ || further) && worthBackdrop(root, first, areas)) planned_ = first;
    lastChange_ = first;
    lastChangeSerial_ = first ? first->serial : 0;
}

std::vector<SDL_Rect> Renderer::changedAreas(const Element& root, const DrawOptions& options) {
    ++pass_;
    std::vector<SDL_Rect> changed;
    const SDL_Rect canvas{0, 0, int(std::lround(kCanvasWidth * scale_)), int(std::lround(kCanvasHeight * scale_))};
    // The field being edited draws again when its caret, its selection or the field itself changed.
    if (!(options == noted_)) {
        addArea(changed, focusArea_);
        if (options.focused) const_cast<Element*>(options.focused)->mark(Change::Paint);
    }
    noted_ = options;
    // Another tree (a scene loaded): what the last one drew goes too.
    if (&root != lastRoot_ || !root.drawn.seen) {
        lastRoot_ = &root;
        forget_ = true;
        changed.push_back(canvas);
    }
    root.drawn.seen = true;
    firstChange_ = nullptr;
    backdropValid_ = backdrop_.texture && !backdrop_.chain.empty() && backdrop_.chain.front() == &root;
    if (forget_ || root.marks.paintBelow)
        noteMarked(root, Xf{scale_, scale_, 0, 0}, 1, canvas, forget_,
                   backdropValid_ ? (backdrop_.chain.size() == 1 ? Place::From : Place::Ancestor) : Place::From,
                   changed);
    forget_ = false;
    focusArea_ = options.focused ? pixelsOf(options.focused->drawn.own) : SDL_Rect{0, 0, 0, 0};
    if (!backdropValid_) backdrop_.chain.clear();
    // Overlapping or nearby areas become one; then the pair that wastes the least is merged until few
    // are left. Past three quarters of the canvas, the whole of it.
    for (auto& r : changed) SDL_IntersectRect(&r, &canvas, &r);
    std::erase_if(changed, [](const SDL_Rect& r) { return empty(r); });
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < changed.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < changed.size() && !merged; ++j) {
                SDL_Rect u;
                SDL_UnionRect(&changed[i], &changed[j], &u);
                if (areaOf(u) <= areaOf(changed[i]) + areaOf(changed[j]) + 256) {
                    changed[i] = u;
                    changed.erase(changed.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
            }
    }
    while (changed.size() > std::max<std::size_t>(1, areaLimit_)) {
        std::size_t bi = 0, bj = 1;
        std::uint64_t best = ~0ull;
        for (std::size_t i = 0; i < changed.size(); ++i)
            for (std::size_t j = i + 1; j < changed.size(); ++j) {
                SDL_Rect u;
                SDL_UnionRect(&changed[i], &changed[j], &u);
                const std::uint64_t waste = areaOf(u) - std::min(areaOf(u), areaOf(changed[i]) + areaOf(changed[j]));
                if (waste < best) best = waste, bi = i, bj = j;
            }
        SDL_UnionRect(&changed[bi], &changed[bj], &changed[bi]);
        changed.erase(changed.begin() + std::ptrdiff_t(bj));
    }
    std::uint64_t total = 0;
    for (auto& r : changed) total += areaOf(r);
    if (total * 4 > areaOf(canvas) * 3) changed = {canvas};
    planBackdrop(root, changed);
    return changed;
}

void Renderer::forgetDrawn() {
    forget_ = true;
    backdrop_.chain.clear();
    backdropValid_ = useBackdrop_ = false;
    planned_ = lastChange_ = nullptr;
}

// Where an element lies in the drawing order of the last paint list; `none` when it is not there.
std::uint32_t Renderer::orderOf(const Element* e) const {
    for (std::size_t i = 0; i < list_.elements.size(); ++i)
        if (list_.elements[i].element == e) return std::uint32_t(i);
    return kNowhere;
}

// The backdrop: the whole target as the elements before the planned place draw it.
void Renderer::makeBackdrop() {
    SDL_Texture* canvas = raster_.target();
    int w = 0, h = 0;
    if (!canvas || SDL_QueryTexture(canvas, nullptr, nullptr, &w, &h) != 0) return;
    const std::uint32_t upTo = orderOf(planned_);
    if (upTo == kNowhere) return;
    if (backdrop_.texture && (backdrop_.w != w || backdrop_.h != h)) dropBackdrop();
    if (!backdrop_.texture) {
        backdrop_.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!backdrop_.texture) return;
        backdrop_.w = w;
        backdrop_.h = h;
    }
    if (SDL_SetRenderTarget(sdl_, backdrop_.texture) != 0) return;
    // The chain from the root to the planned place, and where each lies among its parent's children.
    backdrop_.chain.clear();
    backdrop_.index.clear();
    for (const Element* a = planned_; a; a = a->parent) {
        backdrop_.chain.insert(backdrop_.chain.begin(), a);
        std::size_t at = 0;
        if (a->parent)
            while (at < a->parent->children.size() && a->parent->children[at].get() != a) ++at;
        backdrop_.index.insert(backdrop_.index.begin(), at);
    }
    raster_.setTarget(backdrop_.texture);
    const SDL_Rect whole{0, 0, w, h};
    raster_.setClip(&whole);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
    SDL_RenderFillRect(sdl_, &whole);
    raster_.rasterise(list_, whole, 0, upTo);
    raster_.setTarget(canvas);
    backdrop_.made = pass_;
    backdropValid_ = useBackdrop_ = true;
    planned_ = nullptr;
}

// Each area starts white, or as the backdrop's copy (and then only the elements from its place on are
// drawn), and rasterises the commands of the list that touch it.
void Renderer::drawAreas(const Element& root, const std::vector<SDL_Rect>& areas, const DrawOptions& options) {
    build(root, options);
    raster_.begin(false);
    if (planned_) makeBackdrop();
    const std::uint32_t from = useBackdrop_ && backdrop_.texture && !backdrop_.chain.empty()
                                   ? orderOf(backdrop_.chain.back())
                                   : kNowhere;
    drewOver_ = from != kNowhere;
    if (drewOver_) {
        SDL_SetTextureBlendMode(backdrop_.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(backdrop_.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(backdrop_.texture, 255);
    }
    for (const SDL_Rect& area : areas) {
        raster_.setClip(&area);
        if (drewOver_) {
            SDL_RenderCopy(sdl_, backdrop_.texture, &area, &area);
        } else {
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
            SDL_RenderFillRect(sdl_, &area);
        }
        raster_.rasterise(list_, area, drewOver_ ? from : 0);
    }
    raster_.end();
}

// ---- SDL and the offscreen canvas --------------------------------------------------------------------

Result<void> initSdl(bool offscreen) {
    // Does nothing for the video part when it is already running, so it can be called more than
    // once. The hints are set before the start, because SDL reads them then.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (offscreen) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            // No window reads SDL's events here, so SIGINT and SIGTERM keep their usual effect instead of
            // becoming quit events that nobody sees.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 && !offscreen)
            return Error{std::string("SDL video: ") + SDL_GetError()};
        // Offscreen drawing needs no video driver (a software renderer on a surface): carry on without one.
    }
    if (!TTF_WasInit() && TTF_Init() != 0) return Error{std::string("SDL_ttf: ") + TTF_GetError()};
    // Being static, this runs once for the program. Its result is not checked: a missing decoder
    // shows later, as a picture that cannot be loaded.
    static const int images = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    (void)images;
    return {};
}

Result<std::unique_ptr<OffscreenCanvas>> OffscreenCanvas::create() {
    if (auto ok = initSdl(true); !ok) return Error{ok.error()};
    // The object is owned from the start, so an early return frees what was made so far; the
    // destructor tests each pointer for that reason.
    std::unique_ptr<OffscreenCanvas> c(new OffscreenCanvas());
    const int w = int(kCanvasWidth), h = int(kCanvasHeight);
    c->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    c->image_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!c->surface_ || !c->image_) return Error{std::string("offscreen surface: ") + SDL_GetError()};
    // The software renderer works on surface_, while the drawing goes to the canvas_ texture,
    // because groups and radial fills need a texture as target. The finished pixels are then read
    // into image_.
    c->sdl_ = SDL_CreateSoftwareRenderer(c->surface_);
    if (!c->sdl_) return Error{std::string("software renderer: ") + SDL_GetError()};
    c->canvas_ = SDL_CreateTexture(c->sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!c->canvas_) return Error{std::string("offscreen canvas: ") + SDL_GetError()};
    c->fonts_ = std::make_unique<Fonts>();
    c->renderer_ = std::make_unique<Renderer>(c->sdl_, *c->fonts_, 1.f);
    return c;
}

OffscreenCanvas::~OffscreenCanvas() {
    // The order matters: the renderer frees its textures while sdl_ still exists and was given the
    // fonts, so it goes first. The surface goes after the SDL renderer that draws on it.
    renderer_.reset();
    fonts_.reset();
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    if (image_) SDL_FreeSurface(image_);
}

void OffscreenCanvas::draw(const Element& root, const DrawOptions& options) {
    SDL_SetRenderTarget(sdl_, canvas_);
    renderer_->draw(root, options);
    // After a full drawing the old records are dropped and the tree is walked once, with the areas
    // ignored, so that the next drawChanged() compares with what has just been drawn.
    renderer_->forgetDrawn();
    renderer_->changedAreas(root, options);
    // Reads from the target that is bound, so it has to come before the target is reset.
    SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, image_->pixels, image_->pitch);
    SDL_SetRenderTarget(sdl_, nullptr);
}

void OffscreenCanvas::drawChanged(const Element& root, const DrawOptions& options) {
    SDL_SetRenderTarget(sdl_, canvas_);
    // With no areas nothing is drawn and the canvas keeps its content. The pixels are read back
    // either way, so image_ matches the canvas.
    if (auto areas = renderer_->changedAreas(root, options); !areas.empty()) renderer_->drawAreas(root, areas, options);
    SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, image_->pixels, image_->pitch);
    SDL_SetRenderTarget(sdl_, nullptr);
}

// Writes image_ as the last draw() or drawChanged() left it; nothing is drawn here.
Result<void> OffscreenCanvas::savePng(const std::string& path) const {
    // The canvas is opaque; the file holds RGB only.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(image_, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return Error{std::string("screenshot: ") + SDL_GetError()};
    const int status = IMG_SavePNG(rgb, path.c_str());
    SDL_FreeSurface(rgb);
    if (status != 0) return Error{"screenshot: cannot write " + path + ": " + IMG_GetError()};
    return {};
}

}  // namespace quorane::backend

