#include "backends/desktop/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/resources.h"
#include "platform/touch.h"
#include "runtime/particles.h"

namespace quorane::backend {

// The mapping from canvas pixels to output pixels: a scale and a shift on each axis.
struct Renderer::Xf {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    float x(float v) const { return sx * v + tx; }
    float y(float v) const { return sy * v + ty; }
    SDL_Rect pixels(const Rect& r) const {
        const int x0 = int(std::lround(x(r.x))), y0 = int(std::lround(y(r.y)));
        const int x1 = int(std::lround(x(r.x + r.w))), y1 = int(std::lround(y(r.y + r.h)));
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The transform of an element's subtree: its scale applies about its centre.
    Xf scaledFor(const Element& e) const {
        const float kx = e.scaleX * e.animScale, ky = e.scaleY * e.animScale;
        if (kx == 1 && ky == 1) return *this;
        const float cx = e.rect.x + e.rect.w / 2, cy = e.rect.y + e.rect.h / 2;
        return {sx * kx, sy * ky, sx * (cx - cx * kx) + tx, sy * (cy - cy * ky) + ty};
    }
};


Renderer::Renderer(SDL_Renderer* sdl, Fonts& fonts, float scale)
    : sdl_(sdl), fonts_(fonts), scale_(scale), raster_(sdl, fonts, scale) {}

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
    planned_ = -1;
}

// The tree as a paint list, at the current scale. Groups go on layers only where the target is a texture.
void Renderer::build(const Element& root, const DrawOptions& options) {
    PaintSettings settings;
    settings.scale = scale_;
    settings.layerDepth = SDL_GetRenderTarget(sdl_) ? kMaxLayerDepth : 0;
    buildPaintList(root, options, settings, list_);
}

void Renderer::draw(const Element& root, const DrawOptions& options) {
    paint(root, options, true);
}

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
    for (const Particle& p : e.particles->particles()) {
        const int reach = int(std::ceil(p.size * std::max(1.f, p.stretch) * std::max(xf.sx, xf.sy)));
        const SDL_Rect pr{int(xf.x(e.rect.x + p.x)) - reach, int(xf.y(e.rect.y + p.y)) - reach, 2 * reach, 2 * reach};
        SDL_UnionRect(&r, &pr, &r);
    }
}


// ---- Fingerprint -------------------------------------------------------------------------------------

namespace {

struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void mix(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    }
    void mix(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        mix(std::uint64_t(bits));
    }
    void mix(const Color& c) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
        mix(c.a);
    }
    void mix(const std::string& s) { mix(std::uint64_t(std::hash<std::string>{}(s))); }
};

// The canvas area a subtree shows in (the canvas, narrowed by the scroll containers around it), and the
// scale transforms of its ancestors.
struct View {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    Rect clip{0, 0, kCanvasWidth, kCanvasHeight};
    View scaledFor(const Element& e) const {
        View v = *this;
        const float kx = e.scaleX * e.animScale, ky = e.scaleY * e.animScale;
        if (kx == 1 && ky == 1) return v;
        const float cx = e.rect.x + e.rect.w / 2, cy = e.rect.y + e.rect.h / 2;
        v.sx = sx * kx;
        v.sy = sy * ky;
        v.tx = sx * (cx - cx * kx) + tx;
        v.ty = sy * (cy - cy * ky) + ty;
        return v;
    }
    Rect map(const Rect& r, float margin) const {
        const float x0 = sx * (r.x - margin) + tx, y0 = sy * (r.y - margin) + ty;
        return {x0, y0, sx * (r.w + 2 * margin), sy * (r.h + 2 * margin)};
    }
    static bool meets(const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
};

void digestOwn(Digest& d, const Element& e, bool geometry = true);
void digest(Digest& d, const Element& e, const View& parent, FingerprintCache* cache);

// A list this long has its children out of view summed up apart (and kept in a cache when there is one).
constexpr std::size_t kLongList = 32;

// What a child of a long list adds when it shows nothing in view (inactive, or laid out away from the
// clip), or 0 when it may show. Summed, so that the order in which they are found does not matter.
std::uint64_t outOfView(const Element& c, const View& inner, std::size_t index) {
    Digest d;
    d.mix(std::uint64_t(index));
    if (!c.active || c.destroyed) {
        d.mix(std::uint64_t(0xDEAD));
        return d.h | 1;
    }
    const View view = inner.scaledFor(c);
    if (!c.layoutCache.valid) return 0;
    if (View::meets(view.map(c.extent, kInkMargin), view.clip)) return 0;
    d.mix(std::uint64_t(0x0FF));
    d.mix(c.extent.x);
    d.mix(c.extent.y);
    d.mix(c.extent.w);
    d.mix(c.extent.h);
    return d.h | 1;
}

// The children of a long list: those out of view summed, the others digested in order. With a cache, the
// children outside the range that showed last time are skipped while the layout reports none of them
// changed and the clip is the same.
void digestList(Digest& d, const Element& e, const View& inner, FingerprintCache* cache) {
    const std::size_t n = e.children.size();
    FingerprintCache::List* kept = nullptr;
    const float seenThrough[8] = {inner.sx,     inner.sy,     inner.tx,     inner.ty,
                                  inner.clip.x, inner.clip.y, inner.clip.w, inner.clip.h};
    // The layout stamps are exact for a list the layout pass looked into this time.
    const bool cacheable = cache && e.layoutCache.childStamp != 0 && !e.layoutCache.unchecked;
    if (cacheable) {
        kept = &cache->entries[&e];
        const bool same = kept->stamp == e.layoutCache.childStamp && kept->serial == e.serial && kept->count == n &&
                          std::memcmp(kept->view, seenThrough, sizeof seenThrough) == 0 && kept->seen != 0;
        kept->seen = cache->pass;
        if (same) {
            std::uint64_t away = kept->outside;
            Digest shown;
            for (std::size_t i = kept->first; i <= kept->last && i < n; ++i) {
                const Element& c = *e.children[i];
                if (const std::uint64_t o = outOfView(c, inner, i)) {
                    away += o;
                } else {
                    shown.mix(std::uint64_t(i));
                    digest(shown, c, inner, cache);
                }
            }
            d.mix(away);
            d.mix(shown.h);
            return;
        }
    }
    std::uint64_t away = 0, outside = 0;
    std::size_t first = n, last = 0;
    Digest shown;
    for (std::size_t i = 0; i < n; ++i) {
        const Element& c = *e.children[i];
        if (const std::uint64_t o = outOfView(c, inner, i)) {
            away += o;
            continue;
        }
        if (first == n) {
            first = i;
            outside = away;  // everything before the first that may show
        }
        last = i;
        shown.mix(std::uint64_t(i));
        digest(shown, c, inner, cache);
    }
    d.mix(away);
    d.mix(shown.h);
    if (!kept) return;
    if (first == n) {
        first = 1;  // nothing may show: every child is outside the (empty) range
        last = 0;
        outside = away;
    } else {
        // What the children after the last that may show add.
        for (std::size_t i = last + 1; i < n; ++i) outside += outOfView(*e.children[i], inner, i);
    }
    kept->stamp = e.layoutCache.childStamp;
    kept->serial = e.serial;
    kept->count = n;
    std::memcpy(kept->view, seenThrough, sizeof seenThrough);
    kept->first = first;
    kept->last = last;
    kept->outside = outside;
}

void digest(Digest& d, const Element& e, const View& parent, FingerprintCache* cache) {
    if (!e.active || e.destroyed) {
        d.mix(std::uint64_t(0xDEAD));
        return;
    }
    const View view = parent.scaledFor(e);
    if (e.layoutCache.valid) {
        // Out of view, only where it lies counts: whatever changes inside it stays unseen until it moves in.
        const Rect ink = view.map(e.extent, kInkMargin);
        if (!View::meets(ink, view.clip)) {
            d.mix(std::uint64_t(0x0FF));
            d.mix(e.extent.x);
            d.mix(e.extent.y);
            d.mix(e.extent.w);
            d.mix(e.extent.h);
            return;
        }
    }
    digestOwn(d, e);
    d.mix(std::uint64_t(e.children.size()));
    if (e.children.empty()) return;
    View inner = view;
    if (e.scrollable) {
        const Rect r = view.map(e.rect, 0);
        const float x0 = std::max(r.x, view.clip.x), y0 = std::max(r.y, view.clip.y);
        const float x1 = std::min(r.x + r.w, view.clip.x + view.clip.w), y1 = std::min(r.y + r.h, view.clip.y + view.clip.h);
        inner.clip = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    if (e.children.size() >= kLongList) return digestList(d, e, inner, cache);
    for (const auto& c : e.children) digest(d, *c, inner, cache);
}

// What of the element itself decides its pixels (its place, looks and text; not its children). Without
// `geometry`, its place, size, scale and alpha are left to the caller.
void digestOwn(Digest& d, const Element& e, bool geometry) {
    if (geometry) {
        d.mix(e.rect.x);
        d.mix(e.rect.y);
        d.mix(e.rect.w);
        d.mix(e.rect.h);
        d.mix(e.alpha * e.animAlpha);
        d.mix(e.scaleX * e.animScale);
        d.mix(e.scaleY * e.animScale);
    }
    // Without geometry (what shows, for the changed areas), colours count in steps finer than a
    // channel's: a fade too slow to change a channel between two frames is no change yet.
    const auto colour = [&](const Color& c) {
        if (geometry) return d.mix(c);
        for (float v : {c.r, c.g, c.b, c.a}) d.mix(std::uint64_t(std::lround(double(v) * 1024)));
    };
    colour(e.color);
    if (e.looks->borderWidth > 0) {
        d.mix(e.looks->borderWidth);
        colour(e.looks->borderColor);
    }
    d.mix(e.radius);
    if (!e.sprite.empty()) d.mix(e.sprite);
    d.mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(e.picture.get())));
    if (e.hasFill) {
        d.mix(e.fill);
        d.mix(std::uint64_t(e.fillMethod));
    }
    if (e.isProgress) {
        d.mix(e.value);
        colour(e.looks->barColor);
    }
    if (e.hasText || e.isInput) {
        d.mix(e.text);
        colour(e.textColor);
        d.mix(e.fontSize);
        if (e.isInput && e.text.empty()) d.mix(e.placeholder);
    }
    d.mix(std::uint64_t(e.shadow) | std::uint64_t(e.bold) << 1 | std::uint64_t(e.italic) << 2 |
          std::uint64_t(e.hAlign) << 3 | std::uint64_t(e.vAlign) << 5 | std::uint64_t(e.wrap) << 7 |
          std::uint64_t(e.preserveAspect) << 8);
    d.mix(e.padding);
    if (!e.font().empty()) d.mix(e.font());
    if (e.particles) {
        d.mix(std::uint64_t(e.particles->alive()));
        d.mix(e.particles->generation());
    }
    d.mix(std::uint64_t(e.isInput) | std::uint64_t(e.multiline()) << 1);
}

}  // namespace

std::uint64_t drawFingerprint(const Element& root, const DrawOptions& options, FingerprintCache* cache) {
    Digest d;
    if (cache) ++cache->pass;
    digest(d, root, View{}, cache);
    if (cache) std::erase_if(cache->entries, [&](const auto& kv) { return kv.second.seen != cache->pass; });
    d.mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(options.focused)));
    d.mix(std::uint64_t(options.caret));
    d.mix(std::uint64_t(options.caretVisible));
    d.mix(std::uint64_t(options.selectionFrom));
    d.mix(std::uint64_t(options.selectionTo));
    return d.h;
}

// ---- What changed since the last drawing --------------------------------------------------------------

namespace {

std::uint64_t areaOf(const SDL_Rect& r) { return std::uint64_t(std::max(0, r.w)) * std::uint64_t(std::max(0, r.h)); }

void addArea(std::vector<SDL_Rect>& out, const SDL_Rect& r) {
    if (r.w > 0 && r.h > 0) out.push_back(r);
}

}  // namespace

// The pixels an element's own drawing may touch: its rectangle, its shadow, a text running over its box.
SDL_Rect Renderer::ownBounds(const Element& e, const Xf& xf) {
    SDL_Rect r = xf.pixels(e.rect);
    if (e.particles) addParticleBounds(e, xf, r);
    if (e.shadow) {
        const int m = int(std::ceil((2 * kShadowBlur + kShadowDrop) * scale_ * std::max(xf.sx, xf.sy) / scale_)) + 2;
        const SDL_Rect s{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
        SDL_UnionRect(&r, &s, &r);
    }
    if (e.hasText && !e.isInput && !e.text.empty()) {
        // A text block may run over its box: its laid-out size, placed as drawText places it.
        TextStyle st;
        st.family = familyOf(e.font());
        st.bold = e.bold;
        st.italic = e.italic;
        st.size = e.fontSize * scale_;
        st.wrap = e.wrap;
        st.width = std::max(1.f, (e.rect.w - 2 * e.padding) * scale_);
        st.align = e.hAlign;
        st.rich = true;
        st.scale = scale_;
        const std::string shown = raster_.shownText(e.text, st.family);
        if (const TextLayout* layout = raster_.textLayout(shown, st, e.textColor)) {
            const float kx = xf.sx / scale_, ky = xf.sy / scale_;
            const float ix = xf.x(e.rect.x + e.padding), iy = xf.y(e.rect.y + e.padding);
            const float iw = std::max(0.f, e.rect.w - 2 * e.padding) * xf.sx,
                        ih = std::max(0.f, e.rect.h - 2 * e.padding) * xf.sy;
            const float bw = layout->width * kx, bh = layout->height * ky;
            const float hf = e.hAlign == HAlign::Center ? 0.5f : e.hAlign == HAlign::Right ? 1.f : 0.f;
            const float vf = e.vAlign == VAlign::Middle ? 0.5f : e.vAlign == VAlign::Bottom ? 1.f : 0.f;
            const SDL_Rect block{int(std::floor(ix + (iw - bw) * hf)) - 2, int(std::floor(iy + (ih - bh) * vf)) - 2,
                                 int(std::ceil(bw)) + 8, int(std::ceil(bh)) + 6};
            SDL_UnionRect(&r, &block, &r);
        }
    }
    return r;
}

void Renderer::noteElement(const Element& e, const Xf& parent, float alpha, const SDL_Rect& clip,
                           std::vector<SDL_Rect>& changed) {
    if (!e.active || e.destroyed) return;
    const float own = e.alpha * e.animAlpha;
    const float a = alpha * own;
    if (a <= 0.002f) return;
    const Xf xf = parent.scaledFor(e);
    if (xf.sx <= 0.001f || xf.sy <= 0.001f) return;
    if (e.layoutCache.valid) {
        const Rect& x = e.extent;
        const SDL_Rect ink = xf.pixels({x.x - kInkMargin, x.y - kInkMargin, x.w + 2 * kInkMargin, x.h + 2 * kInkMargin});
        if (!SDL_HasIntersection(&ink, &clip)) return;
    }
    // Its place in drawing order; a group (drawn on a layer) is never split by the backdrop.
    const int order = visits_++;
    const std::uint64_t before = rolling_;
    if (order == backdrop_.split) {
        hashAtBackdrop_ = before;
        backdropSeen_ = true;
    }
    const bool opensGroup = groupTop_ < 0 && own < 0.995f && !e.children.empty();
    if (opensGroup) {
        groupTop_ = order;
        groupTopHash_ = before;
    }
    // What it draws, with its place and strength as they show: in whole output pixels and in steps finer
    // than a colour channel's, so that a slow zoom or fade draws again only when a pixel would change.
    SDL_Rect placed = ownBounds(e, xf);
    Digest d;
    digestOwn(d, e, false);
    d.mix(std::uint64_t(std::lround(double(a) * 1024)));
    d.mix(std::uint64_t(std::uint32_t(placed.x)) << 32 | std::uint32_t(placed.y));
    d.mix(std::uint64_t(std::uint32_t(placed.w)) << 32 | std::uint32_t(placed.h));
    const SDL_Rect box = xf.pixels(e.rect);
    d.mix(std::uint64_t(std::uint32_t(box.x)) << 32 | std::uint32_t(box.y));
    d.mix(std::uint64_t(std::uint32_t(box.w)) << 32 | std::uint32_t(box.h));
    d.mix(std::uint64_t(std::min(std::lround(e.radius * std::min(xf.sx, xf.sy)), long(std::min(box.w, box.h) / 2))));
    d.mix(std::uint64_t(std::uint32_t(clip.x)) << 32 | std::uint32_t(clip.y));
    d.mix(std::uint64_t(std::uint32_t(clip.w)) << 32 | std::uint32_t(clip.h));
    if (&e == options_.focused) {
        d.mix(std::uint64_t(options_.caret));
        d.mix(std::uint64_t(options_.caretVisible));
    }
    Digest r;
    r.h = rolling_;
    r.mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(&e)));
    r.mix(std::uint64_t(std::uint32_t(e.serial)));
    r.mix(d.h);
    rolling_ = r.h;
    SDL_Rect bounds = placed;
    if (!SDL_IntersectRect(&bounds, &clip, &bounds)) bounds = {0, 0, 0, 0};
    visited_.push_back({bounds, drawCost(e, a)});
    Drawn& was = drawn_[&e];
    if (was.pass == 0 || was.serial != e.serial || was.digest != d.h) {
        if (was.pass != 0) addArea(changed, was.bounds);
        addArea(changed, bounds);
        if (split_ < 0) {
            split_ = groupTop_ >= 0 ? groupTop_ : order;
            splitHash_ = groupTop_ >= 0 ? groupTopHash_ : before;
        }
    }
    was = {e.serial, d.h, bounds, pass_, order, order};
    if (!e.children.empty()) {
        SDL_Rect inner = clip;
        if (!e.scrollable || SDL_IntersectRect(&box, &clip, &inner))
            for (const auto& c : e.children) noteElement(*c, xf, a, inner, changed);
        drawn_[&e].last = visits_ - 1;
    }
    if (opensGroup) groupTop_ = -1;
}

// What drawing an element's own pixels costs, roughly: nothing, a plain opaque fill, or more (a shape, a
// blend, a texture).
std::uint8_t Renderer::drawCost(const Element& e, float alpha) {
    const bool shows = e.color.a > 0.002f || e.isProgress || e.shadow || !e.sprite.empty() || e.picture ||
                       (e.hasText && !e.text.empty()) || e.isInput || e.particles || e.looks->borderWidth > 0;
    if (!shows) return 0;
    const bool plain = e.color.a * alpha >= 0.999f && e.radius <= 0 && !e.isProgress && !e.shadow &&
                       e.sprite.empty() && !e.picture && !(e.hasText && !e.text.empty()) && !e.isInput &&
                       !e.particles && e.looks->borderWidth <= 0 && !e.hasFill;
    return plain ? 1 : 3;
}

// After a pass: whether the backdrop still holds what lies before its place, and whether to make one. A
// backdrop is made where the first change stood at the same place, over the same elements, two passes
// running (an animation going on), with a few elements beneath it; again further on only after a while.
void Renderer::planBackdrop(const std::vector<SDL_Rect>& areas) {
    constexpr long kRemakeAfter = 30;  // passes before a backdrop that still holds is made further on
    // What drawing the elements before `place` costs in the areas, against a copy of the backdrop there
    // (about two plain fills): worth it with a few shapes, texts or blended layers beneath the change.
    const auto worth = [&](int place) {
        int cost = 1;  // the white the areas start from
        for (int i = 0; i < place && i < int(visited_.size()) && cost < 4; ++i) {
            if (visited_[std::size_t(i)].cost == 0) continue;
            for (const SDL_Rect& a : areas)
                if (SDL_HasIntersection(&visited_[std::size_t(i)].bounds, &a)) {
                    cost += visited_[std::size_t(i)].cost;
                    break;
                }
        }
        return cost >= 4;
    };
    if (backdrop_.split >= 0 && backdrop_.split == visits_) {
        hashAtBackdrop_ = rolling_;
        backdropSeen_ = true;
    }
    backdropValid_ = backdrop_.texture && backdrop_.split >= 0 && backdropSeen_ && hashAtBackdrop_ == backdrop_.hash;
    useBackdrop_ = backdropValid_ && worth(backdrop_.split);
    planned_ = -1;
    const bool steady = split_ > 0 && split_ == lastSplit_ && splitHash_ == lastSplitHash_;
    if (steady && (!backdropValid_ || (split_ > backdrop_.split && pass_ - backdrop_.made >= kRemakeAfter)) &&
        worth(split_)) {
        planned_ = split_;
        plannedHash_ = splitHash_;
    }
    lastSplit_ = split_;
    lastSplitHash_ = splitHash_;
}

std::vector<SDL_Rect> Renderer::changedAreas(const Element& root, const DrawOptions& options) {
    ++pass_;
    options_ = options;
    std::vector<SDL_Rect> changed;
    const SDL_Rect canvas{0, 0, int(std::lround(kCanvasWidth * scale_)), int(std::lround(kCanvasHeight * scale_))};
    visits_ = 0;
    rolling_ = 0;
    groupTop_ = split_ = -1;
    splitHash_ = 0;
    backdropSeen_ = false;
    visited_.clear();
    noteElement(root, Xf{scale_, scale_, 0, 0}, 1, canvas, changed);
    options_ = {};
    // What was drawn before and is gone.
    for (auto it = drawn_.begin(); it != drawn_.end();) {
        if (it->second.pass != pass_) {
            addArea(changed, it->second.bounds);
            it = drawn_.erase(it);
        } else {
            ++it;
        }
    }
    // Overlapping or nearby areas become one; then the pair that wastes the least is merged until few
    // are left. Past three quarters of the canvas, the whole of it.
    for (auto& r : changed) SDL_IntersectRect(&r, &canvas, &r);
    std::erase_if(changed, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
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
    planBackdrop(changed);
    return changed;
}

void Renderer::forgetDrawn() {
    drawn_.clear();
    backdrop_.split = -1;
    backdropValid_ = useBackdrop_ = false;
    planned_ = lastSplit_ = -1;
}

// The backdrop: the whole target as the elements before the planned place draw it.
void Renderer::makeBackdrop() {
    SDL_Texture* canvas = raster_.target();
    int w = 0, h = 0;
    if (!canvas || SDL_QueryTexture(canvas, nullptr, nullptr, &w, &h) != 0) return;
    if (backdrop_.texture && (backdrop_.w != w || backdrop_.h != h)) dropBackdrop();
    if (!backdrop_.texture) {
        backdrop_.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!backdrop_.texture) return;
        backdrop_.w = w;
        backdrop_.h = h;
    }
    if (SDL_SetRenderTarget(sdl_, backdrop_.texture) != 0) return;
    raster_.setTarget(backdrop_.texture);
    const SDL_Rect whole{0, 0, w, h};
    raster_.setClip(&whole);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
    SDL_RenderFillRect(sdl_, &whole);
    raster_.rasterise(list_, whole, 0, std::uint32_t(planned_));
    raster_.setTarget(canvas);
    backdrop_.split = planned_;
    backdrop_.hash = plannedHash_;
    backdrop_.made = pass_;
    backdropValid_ = useBackdrop_ = true;
    planned_ = -1;
}

// Each area starts white, or as the backdrop's copy (and then only the elements from its place on are
// drawn), and rasterises the commands of the list that touch it.
void Renderer::drawAreas(const Element& root, const std::vector<SDL_Rect>& areas, const DrawOptions& options) {
    build(root, options);
    raster_.begin(false);
    if (planned_ >= 0) makeBackdrop();
    drewOver_ = useBackdrop_ && backdrop_.texture;
    if (drewOver_) {
        SDL_SetTextureBlendMode(backdrop_.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(backdrop_.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(backdrop_.texture, 255);
    }
    const std::uint32_t from = drewOver_ ? std::uint32_t(backdrop_.split) : 0;
    for (const SDL_Rect& area : areas) {
        raster_.setClip(&area);
        if (drewOver_) {
            SDL_RenderCopy(sdl_, backdrop_.texture, &area, &area);
        } else {
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
            SDL_RenderFillRect(sdl_, &area);
        }
        raster_.rasterise(list_, area, from);
    }
    raster_.end();
}

// ---- SDL and the offscreen canvas --------------------------------------------------------------------

Result<void> initSdl(bool offscreen) {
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
    static const int images = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    (void)images;
    return {};
}

Result<std::unique_ptr<OffscreenCanvas>> OffscreenCanvas::create() {
    if (auto ok = initSdl(true); !ok) return Error{ok.error()};
    std::unique_ptr<OffscreenCanvas> c(new OffscreenCanvas());
    const int w = int(kCanvasWidth), h = int(kCanvasHeight);
    c->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    c->image_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!c->surface_ || !c->image_) return Error{std::string("offscreen surface: ") + SDL_GetError()};
    c->sdl_ = SDL_CreateSoftwareRenderer(c->surface_);
    if (!c->sdl_) return Error{std::string("software renderer: ") + SDL_GetError()};
    c->canvas_ = SDL_CreateTexture(c->sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!c->canvas_) return Error{std::string("offscreen canvas: ") + SDL_GetError()};
    c->fonts_ = std::make_unique<Fonts>();
    c->renderer_ = std::make_unique<Renderer>(c->sdl_, *c->fonts_, 1.f);
    return c;
}

OffscreenCanvas::~OffscreenCanvas() {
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
    renderer_->forgetDrawn();
    renderer_->changedAreas(root, options);
    SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, image_->pixels, image_->pitch);
    SDL_SetRenderTarget(sdl_, nullptr);
}

void OffscreenCanvas::drawChanged(const Element& root, const DrawOptions& options) {
    SDL_SetRenderTarget(sdl_, canvas_);
    if (auto areas = renderer_->changedAreas(root, options); !areas.empty()) renderer_->drawAreas(root, areas, options);
    SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, image_->pixels, image_->pitch);
    SDL_SetRenderTarget(sdl_, nullptr);
}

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

