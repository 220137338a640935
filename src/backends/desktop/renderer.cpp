#include "backends/desktop/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/particles.h"
#include "platform/resources.h"
#include "platform/touch.h"

namespace quorane::backend {
namespace {

// Soft shadow of a panel, in canvas pixels: how far it blurs and how far it falls below.
constexpr float kShadowBlur = 16;
constexpr float kShadowDrop = 7;
constexpr float kShadowAlpha = 0.30f;
// Pictures larger than this are shrunk when loaded.
constexpr int kMaxTexture = 2048;
// Text blocks taller than this are split into several textures, made when they first show.
constexpr int kMaxChunk = 1024;
// Shapes larger than this are cut from a few sizes (eight a doubling) and scaled, so that a growing
// circle or shadow reuses a handful of textures instead of making one per radius.
constexpr int kExactShapes = 32;
// What the textures made from shapes, icons and texts may hold before the least recently used go.
constexpr std::size_t kTextureBudget = std::size_t(48) << 20;
// How far beyond its extent an element may draw (soft shadows, a text a little over its box), in
// canvas pixels; subtrees farther than this from the area drawn are skipped.
constexpr float kInkMargin = 2 * kShadowBlur + kShadowDrop + 8;
constexpr float kPi = std::numbers::pi_v<float>;

Uint8 byte(float v) {
    return Uint8(std::clamp(v * 255.f + 0.5f, 0.f, 255.f));
}

bool intersects(const SDL_Rect& a, const SDL_Rect* clip) {
    return !clip || SDL_HasIntersection(&a, clip);
}

SDL_Surface* newSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_memset(s->pixels, 0, std::size_t(s->pitch) * std::size_t(s->h));
    return s;
}

Uint32* row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// A white surface whose alpha is the coverage `alpha(x, y)` at each pixel centre; `black` for shadows.
template <typename F>
SDL_Surface* coverage(int w, int h, F alpha, bool black = false) {
    SDL_Surface* s = newSurface(w, h);
    if (!s) return nullptr;
    const Uint32 rgb = black ? 0x000000u : 0xFFFFFFu;
    for (int y = 0; y < h; ++y) {
        Uint32* p = row(s, y);
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(alpha(float(x) + 0.5f, float(y) + 0.5f), 0.f, 1.f);
            p[x] = (Uint32(byte(a)) << 24) | rgb;
        }
    }
    return s;
}

// Signed distance from a point to a rounded box centred at (cx, cy) with half extents hx, hy, corner r.
float roundedBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Draws `src` over `dst` at (ox, oy) (both ARGB8888), with the usual "over" blending of straight alpha.
void blendOnto(SDL_Surface* dst, SDL_Surface* src, int ox, int oy) {
    for (int y = 0; y < src->h; ++y) {
        const int dy = oy + y;
        if (dy < 0 || dy >= dst->h) continue;
        const Uint32* sp = row(src, y);
        Uint32* dp = row(dst, dy);
        for (int x = 0; x < src->w; ++x) {
            const int dx = ox + x;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 s = sp[x];
            const Uint32 sa = s >> 24;
            if (sa == 0) continue;
            const Uint32 d = dp[dx];
            const Uint32 da = d >> 24;
            if (da == 0 || sa == 255) {
                dp[dx] = s;
                continue;
            }
            const Uint32 keep = da * (255 - sa) / 255;
            const Uint32 oa = sa + keep;
            auto mix = [&](int shift) {
                const Uint32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                return ((sc * sa + dc * keep) / oa) << shift;
            };
            dp[dx] = (oa << 24) | mix(16) | mix(8) | mix(0);
        }
    }
}

// Shrinks a surface to fit within maxW x maxH, halving step by step so that the result stays smooth.
SDL_Surface* shrink(SDL_Surface* s, int maxW, int maxH) {
    if (!s) return nullptr;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
        if (!s) return nullptr;
    }
    maxW = std::max(1, maxW);
    maxH = std::max(1, maxH);
    while (s->w > maxW || s->h > maxH) {
        const float k = std::max(0.5f, std::min(float(maxW) / float(s->w), float(maxH) / float(s->h)));
        const int w = std::max(1, int(std::lround(float(s->w) * k))),
                  h = std::max(1, int(std::lround(float(s->h) * k)));
        SDL_Surface* d = newSurface(w, h);
        if (!d || SDL_SoftStretchLinear(s, nullptr, d, nullptr) != 0) {
            if (d) SDL_FreeSurface(d);
            break;
        }
        SDL_FreeSurface(s);
        s = d;
    }
    return s;
}

// The size a shape of this radius is made at.
int shapeSize(int r) {
    if (r <= kExactShapes) return r;
    const double steps = std::ceil(std::log2(double(r)) * 8 - 1e-9);
    return int(std::ceil(std::exp2(steps / 8) - 1e-6));
}

std::size_t bytesOf(int w, int h) {
    return std::size_t(std::max(0, w)) * std::size_t(std::max(0, h)) * 4;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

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

Renderer::Renderer(SDL_Renderer* sdl, Fonts& fonts, float scale) : sdl_(sdl), fonts_(fonts), scale_(scale) {}

void Renderer::setScale(float scale) {
    if (scale == scale_) return;
    scale_ = scale;
    dropLayers();
}

Renderer::~Renderer() {
    dropTextures();
}

void Renderer::setResources(const platform::Resources* resources) {
    if (resources == resources_) return;
    resources_ = resources;
    for (auto& [k, t] : sprites_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    sprites_.clear();
    missing_.clear();
}

void Renderer::dropTextures() {
    auto drop = [](auto& map) {
        for (auto& [k, t] : map)
            if (t.texture) SDL_DestroyTexture(t.texture);
        map.clear();
    };
    drop(shapes_);
    drop(roundRects_);
    drop(sprites_);
    drop(icons_);
    for (auto& [k, p] : pictures_)
        if (p.tex.texture) SDL_DestroyTexture(p.tex.texture);
    pictures_.clear();
    for (auto& [k, t] : texts_)
        for (auto& c : t.chunks)
            if (c.texture) SDL_DestroyTexture(c.texture);
    texts_.clear();
    dropLayers();
    if (scratch_.texture) SDL_DestroyTexture(scratch_.texture);
    scratch_ = {};
    cachedBytes_ = 0;
}

Renderer::Tex Renderer::fromSurface(SDL_Surface* s, bool linear) {
    Tex t;
    if (!s) return t;
    t.texture = SDL_CreateTextureFromSurface(sdl_, s);
    if (t.texture) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        t.w = s->w;
        t.h = s->h;
    }
    SDL_FreeSurface(s);
    t.used = frame_;
    return t;
}

void Renderer::release(const Tex& t) {
    if (!t.texture) return;
    SDL_DestroyTexture(t.texture);
    cachedBytes_ -= std::min(cachedBytes_, bytesOf(t.w, t.h));
}

const Renderer::Tex* Renderer::keep(Tex& t) {
    if (t.texture) cachedBytes_ += bytesOf(t.w, t.h);
    return &t;
}

// ---- Shapes ------------------------------------------------------------------------------------------

// A disc of `radius` pixels (made at shapeSize(radius): draw its quarters scaled to the radius wanted).
const Renderer::Tex* Renderer::circle(int radius) {
    radius = shapeSize(radius);
    const auto key = std::make_tuple(0, radius, 0);
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    const float r = float(radius);
    return keep(shapes_[key] = fromSurface(
                    coverage(2 * radius, 2 * radius, [r](float x, float y) { return r - std::hypot(x - r, y - r) + 0.5f; }),
                    true));
}

const Renderer::Tex* Renderer::ring(int radius, int width) {
    const auto key = std::make_tuple(1, radius, width);
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    const float r = float(radius), inner = float(radius - width);
    Tex t = fromSurface(coverage(2 * radius, 2 * radius,
                                 [r, inner](float x, float y) {
                                     const float d = std::hypot(x - r, y - r);
                                     return std::clamp(r - d + 0.5f, 0.f, 1.f) - std::clamp(inner - d + 0.5f, 0.f, 1.f);
                                 }),
                        false);
    return keep(shapes_[key] = t);
}

// A blurred rounded box: corners of (radius + 2 blur) pixels around a 2-pixel middle that stretches. The
// radius is made at shapeSize(radius); the corners are scaled to the radius wanted.
const Renderer::Tex* Renderer::shadow(int radius, int blur) {
    radius = shapeSize(radius);
    const auto key = std::make_tuple(2, radius, blur);
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    const int corner = radius + 2 * blur;
    const int size = 2 * corner + 2;
    const float c = float(size) / 2, half = float(radius) + 1, r = float(radius);
    const float sigma = std::max(1.f, float(blur) / 2);
    Tex t = fromSurface(coverage(
                            size, size,
                            [=](float x, float y) {
                                const float d = roundedBoxDistance(x, y, c, c, half, half, r);
                                return kShadowAlpha * 0.5f * std::erfc(d / (sigma * 1.41421356f));
                            },
                            true),
                        true);
    return keep(shapes_[key] = t);
}

const Renderer::Tex* Renderer::roundRect(int w, int h, int radius) {
    const auto key = std::make_tuple(w, h, radius);
    if (auto it = roundRects_.find(key); it != roundRects_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    const float cx = float(w) / 2, cy = float(h) / 2, r = float(radius);
    Tex t = fromSurface(
        coverage(w, h, [=](float x, float y) { return 0.5f - roundedBoxDistance(x, y, cx, cy, cx, cy, r); }), true);
    return keep(roundRects_[key] = t);
}

void Renderer::fillRounded(const SDL_Rect& r, int radius, const Color& c, float alpha) {
    if (r.w <= 0 || r.h <= 0 || c.a * alpha <= 0.002f) return;
    const int R = std::min({radius, r.w / 2, r.h / 2});
    const Uint8 a = byte(c.a * alpha);
    // Opaque fills need no blending (much cheaper for the software renderer).
    SDL_SetRenderDrawBlendMode(sdl_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, byte(c.r), byte(c.g), byte(c.b), a);
    if (R <= 0) {
        SDL_RenderFillRect(sdl_, &r);
        return;
    }
    const Tex* t = circle(R);
    if (!t->texture) return;
    SDL_SetTextureColorMod(t->texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t->texture, a);
    const int S = t->w / 2;  // the radius the disc was made at
    const SDL_Rect src[4] = {{0, 0, S, S}, {S, 0, S, S}, {0, S, S, S}, {S, S, S, S}};
    const SDL_Rect dst[4] = {
        {r.x, r.y, R, R}, {r.x + r.w - R, r.y, R, R}, {r.x, r.y + r.h - R, R, R}, {r.x + r.w - R, r.y + r.h - R, R, R}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(sdl_, t->texture, &src[i], &dst[i]);
    SDL_Rect rects[3];
    int n = 0;
    if (r.w - 2 * R > 0) rects[n++] = {r.x + R, r.y, r.w - 2 * R, r.h};
    if (r.h - 2 * R > 0) {
        rects[n++] = {r.x, r.y + R, R, r.h - 2 * R};
        rects[n++] = {r.x + r.w - R, r.y + R, R, r.h - 2 * R};
    }
    if (n) SDL_RenderFillRects(sdl_, rects, n);
}

void Renderer::strokeRounded(const SDL_Rect& r, int radius, int width, const Color& c, float alpha) {
    if (r.w <= 0 || r.h <= 0 || c.a * alpha <= 0.002f) return;
    width = std::min(width, std::min(r.w, r.h) / 2);
    if (width <= 0) return;
    int R = std::min({radius, r.w / 2, r.h / 2});
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
    if (R <= 0) {
        const SDL_Rect edges[4] = {{r.x, r.y, r.w, width},
                                   {r.x, r.y + r.h - width, r.w, width},
                                   {r.x, r.y + width, width, r.h - 2 * width},
                                   {r.x + r.w - width, r.y + width, width, r.h - 2 * width}};
        SDL_RenderFillRects(sdl_, edges, 4);
        return;
    }
    R = std::max(R, width);
    const Tex* t = ring(R, width);
    if (!t->texture) return;
    SDL_SetTextureColorMod(t->texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t->texture, byte(c.a * alpha));
    const SDL_Rect src[4] = {{0, 0, R, R}, {R, 0, R, R}, {0, R, R, R}, {R, R, R, R}};
    const SDL_Rect dst[4] = {
        {r.x, r.y, R, R}, {r.x + r.w - R, r.y, R, R}, {r.x, r.y + r.h - R, R, R}, {r.x + r.w - R, r.y + r.h - R, R, R}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(sdl_, t->texture, &src[i], &dst[i]);
    SDL_Rect edges[4];
    int n = 0;
    if (r.w - 2 * R > 0) {
        edges[n++] = {r.x + R, r.y, r.w - 2 * R, width};
        edges[n++] = {r.x + R, r.y + r.h - width, r.w - 2 * R, width};
    }
    if (r.h - 2 * R > 0) {
        edges[n++] = {r.x, r.y + R, width, r.h - 2 * R};
        edges[n++] = {r.x + r.w - width, r.y + R, width, r.h - 2 * R};
    }
    if (n) SDL_RenderFillRects(sdl_, edges, n);
}

void Renderer::drawShadow(const SDL_Rect& r, int radius, float alpha, bool covered) {
    const int blur = std::max(2, int(std::lround(kShadowBlur * scale_)));
    const int drop = int(std::lround(kShadowDrop * scale_));
    const int R = std::max(0, std::min({radius, r.w / 2, r.h / 2}));
    const Tex* t = shadow(R, blur);
    if (!t->texture) return;
    SDL_SetTextureColorMod(t->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t->texture, byte(alpha));
    const int M = 2 * blur, C = R + M;
    const int S = (t->w - 2) / 2;  // the corner the texture was made with
    const SDL_Rect o{r.x - M, r.y - M + drop, r.w + 2 * M, r.h + 2 * M};
    const int midW = o.w - 2 * C, midH = o.h - 2 * C;
    const SDL_Rect src[9] = {{0, 0, S, S},     {S + 2, 0, S, S}, {0, S + 2, S, S}, {S + 2, S + 2, S, S}, {S, 0, 2, S},
                             {S, S + 2, 2, S}, {0, S, S, 2},     {S + 2, S, S, 2}, {S, S, 2, 2}};
    const SDL_Rect dst[9] = {{o.x, o.y, C, C},
                             {o.x + o.w - C, o.y, C, C},
                             {o.x, o.y + o.h - C, C, C},
                             {o.x + o.w - C, o.y + o.h - C, C, C},
                             {o.x + C, o.y, midW, C},
                             {o.x + C, o.y + o.h - C, midW, C},
                             {o.x, o.y + C, C, midH},
                             {o.x + o.w - C, o.y + C, C, midH},
                             {o.x + C, o.y + C, midW, midH}};
    // Under an opaque panel only the part of the middle below the panel can show.
    SDL_Rect mid = dst[8];
    if (covered) {
        const int bottom = mid.y + mid.h;
        mid.y = std::max(mid.y, r.y + r.h);
        mid.h = bottom - mid.y;
    }
    for (int i = 0; i < 9; ++i) {
        const SDL_Rect& d = i == 8 ? mid : dst[i];
        if (d.w > 0 && d.h > 0) SDL_RenderCopy(sdl_, t->texture, &src[i], &d);
    }
}

void Renderer::setClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
    SDL_RenderSetClipRect(sdl_, clip);
}

// ---- Images ------------------------------------------------------------------------------------------

const Renderer::Tex* Renderer::icon(const std::string& name, int px) {
    px = std::clamp(px, 1, kMaxTexture);
    const auto key = std::make_pair(name, px);
    if (auto it = icons_.find(key); it != icons_.end()) {
        it->second.used = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Tex t;
    const auto cp = fonts_.iconCodepoint(name);
    TTF_Font* f = cp ? fonts_.font(FontFamily::Icons, false, false, px) : nullptr;
    if (f && TTF_GlyphIsProvided32(f, Uint32(*cp))) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, Uint32(*cp), SDL_Color{255, 255, 255, 255});
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
        }
        t = fromSurface(s, true);
    }
    if (!t.texture) missing_.insert("icon:" + name);
    keep(icons_[key] = t);
    return t.texture ? &icons_[key] : nullptr;
}

const Renderer::Tex* Renderer::sprite(const Element& e) {
    const std::string& name = e.sprite;
    if (name.rfind("icon:", 0) == 0) {
        const float side = std::min(e.rect.w, e.rect.h) * scale_;
        return icon(name.substr(5), int(std::lround(side)));
    }
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.texture ? &it->second : nullptr;
    Tex t;
    if (resources_) {
        if (auto path = resources_->locate(name, {".png", ".jpg", ".jpeg", ""}))
            t = fromSurface(shrink(IMG_Load(path->c_str()), kMaxTexture, kMaxTexture), true);
    }
    if (!t.texture) missing_.insert(name);
    sprites_[name] = t;
    return t.texture ? &sprites_[name] : nullptr;
}

const Renderer::Tex* Renderer::picture(const platform::PictureHandle& p) {
    if (!p || p->width <= 0 || p->height <= 0 || p->pixels.size() < std::size_t(p->width) * std::size_t(p->height))
        return nullptr;
    if (auto it = pictures_.find(p.get()); it != pictures_.end()) {
        if (it->second.picture.lock() == p) return it->second.tex.texture ? &it->second.tex : nullptr;
        if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
        pictures_.erase(it);
    }
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<platform::Rgba*>(p->pixels.data()), p->width,
                                                           p->height, 32, p->width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* copy = view ? SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (view) SDL_FreeSurface(view);
    PictureTex pt;
    pt.picture = p;
    pt.tex = fromSurface(shrink(copy, kMaxTexture, kMaxTexture), true);
    auto& slot = pictures_[p.get()] = pt;
    return slot.tex.texture ? &slot.tex : nullptr;
}

// Draws a texture over the rectangle, tinted, cut by a fill: the left part (horizontal), the bottom part
// (vertical) or a sweep clockwise from the top (radial).
void Renderer::drawImage(const Tex& t, float x, float y, float w, float h, const Color& c, float alpha,
                         FillMethod method, float fill) {
    if (!t.texture || w <= 0 || h <= 0 || c.a * alpha <= 0.002f) return;
    fill = std::clamp(fill, 0.f, 1.f);
    if (method != FillMethod::None && fill <= 0) return;
    SDL_SetTextureColorMod(t.texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t.texture, byte(c.a * alpha));
    if (method == FillMethod::None || fill >= 0.9999f) {
        const SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyF(sdl_, t.texture, nullptr, &dst);
        return;
    }
    if (method == FillMethod::Horizontal) {
        const SDL_Rect src{0, 0, std::max(1, int(std::lround(float(t.w) * fill))), t.h};
        const SDL_FRect dst{x, y, w * fill, h};
        SDL_RenderCopyF(sdl_, t.texture, &src, &dst);
        return;
    }
    if (method == FillMethod::Vertical) {
        const int sh = std::max(1, int(std::lround(float(t.h) * fill)));
        const SDL_Rect src{0, t.h - sh, t.w, sh};
        const SDL_FRect dst{x, y + h * (1 - fill), w, h * fill};
        SDL_RenderCopyF(sdl_, t.texture, &src, &dst);
        return;
    }
    // Radial: the image is copied at the origin of a scratch texture, the sector not filled is cleared
    // there by a fan of untextured triangles, and the rest is drawn into place. (SDL's software renderer
    // maps textures onto triangles imprecisely, so no texture goes through a triangle.) Between two
    // consecutive angles of the fan the rim runs along one side of the rectangle, so each triangle covers
    // its slice exactly; the corners are angles of their own.
    const int sw = std::max(1, int(std::ceil(w))), sh = std::max(1, int(std::ceil(h)));
    SDL_Texture* scratch = target_ ? scratchTexture(sw, sh) : nullptr;
    if (!scratch) return;
    const float hw = float(sw) / 2, hh = float(sh) / 2;
    const float start = fill * 2 * kPi, end = 2 * kPi;
    const float corner = std::atan2(hw, hh);
    std::vector<float> angles = {start};
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
        if (a > start) angles.push_back(a);
    angles.push_back(end);
    const SDL_Color clear{0, 0, 0, 0};
    std::vector<SDL_Vertex> v;
    v.push_back({{hw, hh}, clear, {0, 0}});
    for (float a : angles) {
        const float dx = std::sin(a), dy = -std::cos(a);
        const float k = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f,
                                 std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
        // A little past the rim, so that no edge pixel stays.
        v.push_back({{hw + dx * (k + 2), hh + dy * (k + 2)}, clear, {0, 0}});
    }
    std::vector<int> idx;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});

    const SDL_Rect clip = clip_;
    const bool clipped = clipped_;
    SDL_SetRenderTarget(sdl_, scratch);
    SDL_RenderSetClipRect(sdl_, nullptr);
    const SDL_Rect area{0, 0, sw, sh};
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl_, t.texture, nullptr, &area);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(sdl_, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
    SDL_SetRenderTarget(sdl_, target_);
    setClip(clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(scratch, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(scratch, byte(c.a * alpha));
    const SDL_FRect dst{x, y, w, h};
    SDL_RenderCopyF(sdl_, scratch, &area, &dst);
}

SDL_Texture* Renderer::scratchTexture(int w, int h) {
    if (scratch_.texture && scratch_.w >= w && scratch_.h >= h) return scratch_.texture;
    if (scratch_.texture) SDL_DestroyTexture(scratch_.texture);
    scratch_.w = std::max(w, scratch_.w);
    scratch_.h = std::max(h, scratch_.h);
    scratch_.texture =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratch_.w, scratch_.h);
    if (scratch_.texture) SDL_SetTextureBlendMode(scratch_.texture, SDL_BLENDMODE_BLEND);
    return scratch_.texture;
}

void Renderer::fillPanel(const Element& e, const SDL_Rect& r, int radius, float alpha, const SDL_Rect* clip) {
    if (!e.hasFill || e.fillMethod == FillMethod::None || e.fill >= 0.9999f) {
        fillRounded(r, radius, e.color, alpha);
        return;
    }
    const float f = std::clamp(e.fill, 0.f, 1.f);
    if (f <= 0) return;
    if (e.fillMethod == FillMethod::Radial) {
        if (const Tex* t = roundRect(r.w, r.h, std::min({radius, r.w / 2, r.h / 2})))
            drawImage(*t, float(r.x), float(r.y), float(r.w), float(r.h), e.color, alpha, FillMethod::Radial, f);
        return;
    }
    SDL_Rect part = r;
    if (e.fillMethod == FillMethod::Horizontal) {
        part.w = int(std::lround(float(r.w) * f));
    } else {
        part.h = int(std::lround(float(r.h) * f));
        part.y = r.y + r.h - part.h;
    }
    SDL_Rect cut;
    if (!clip || SDL_IntersectRect(&part, clip, &cut)) {
        setClip(clip ? &cut : &part);
        fillRounded(r, radius, e.color, alpha);
        setClip(clip);
    }
}

// ---- Text --------------------------------------------------------------------------------------------

// Text textures hold their colour; only the alpha varies when drawn.
Renderer::TextTex* Renderer::text(const std::string& shown, const TextStyle& st, const Color& color) {
    std::string key;
    key.reserve(shown.size() + 64);
    key += std::to_string(int(st.family));
    key += st.bold ? 'b' : '-';
    key += st.italic ? 'i' : '-';
    key += st.wrap ? 'w' : '-';
    key += st.rich ? 'r' : '-';
    key += char('0' + int(st.align));
    key += std::to_string(int(std::lround(st.size * 4))) + "/" + std::to_string(int(std::lround(st.width)));
    key +=
        "/" + std::to_string(byte(color.r)) + "," + std::to_string(byte(color.g)) + "," + std::to_string(byte(color.b));
    key += '|';
    key += shown;
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TextTex tt;
    tt.style = st;
    tt.lastUsed = frame_;
    tt.color = color;
    tt.layout = fonts_.layout(shown, st);
    // Lines in chunks of at most kMaxChunk pixels; a chunk's texture is made when it first shows.
    const auto& lines = tt.layout.lines;
    for (std::size_t i = 0; i < lines.size();) {
        const float top = lines[i].y;
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j].y + lines[j].height - top <= float(kMaxChunk)) ++j;
        bool any = false;
        for (std::size_t k = i; k < j; ++k) any = any || !lines[k].segments.empty();
        if (any) {
            TextChunk c;
            c.first = i;
            c.last = j;
            c.y = int(std::lround(top));
            c.w = std::min(8192, int(std::ceil(tt.layout.width)) + 4);
            c.h = int(std::ceil(lines[j - 1].y + lines[j - 1].height - top)) + 2;
            tt.chunks.push_back(c);
        }
        i = j;
    }
    return &(texts_[key] = std::move(tt));
}

SDL_Texture* Renderer::chunkTexture(TextTex& tt, TextChunk& c) {
    if (c.made) return c.texture;
    c.made = true;
    const auto& lines = tt.layout.lines;
    const float top = lines[c.first].y;
    const SDL_Color base{byte(tt.color.r), byte(tt.color.g), byte(tt.color.b), 255};
    SDL_Surface* surface = newSurface(c.w, c.h);
    for (std::size_t k = c.first; surface && k < c.last; ++k) {
        for (const TextSegment& seg : lines[k].segments) {
            if (!seg.font || seg.text.empty()) continue;
            SDL_Color fg = base;
            if (seg.hasColor) fg = {byte(seg.color.r), byte(seg.color.g), byte(seg.color.b), 255};
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(seg.font, seg.text.c_str(), fg);
            if (!glyphs) continue;
            if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* conv = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(glyphs);
                glyphs = conv;
                if (!glyphs) continue;
            }
            blendOnto(surface, glyphs, int(std::lround(seg.x)), int(std::lround(lines[k].baseline - seg.ascent - top)));
            SDL_FreeSurface(glyphs);
        }
    }
    Tex t = fromSurface(surface, true);
    c.texture = t.texture;
    if (c.texture) {
        c.w = t.w;
        c.h = t.h;
        cachedBytes_ += bytesOf(t.w, t.h);
    }
    return c.texture;
}

namespace {

// Icon names in a text drawn with the icon font become their glyphs.
std::string iconText(Fonts& fonts, const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\n') {
            out += text[i++];
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
        const std::string word = text.substr(i, j - i);
        if (auto cp = fonts.iconCodepoint(word))
            appendUtf8(out, *cp);
        else
            out += word;
        i = j;
    }
    return out;
}

}  // namespace

void Renderer::drawText(const Element& e, const Xf& xf, float alpha, const SDL_Rect* clip) {
    const bool focused = options_.focused == &e;
    const bool placeholder = e.isInput && e.text.empty();
    std::string shown = placeholder ? e.placeholder : e.text;
    if ((shown.empty() && !focused) || !fonts_.usable()) return;
    TextStyle st;
    st.family = familyOf(e.font());
    st.bold = e.bold;
    st.italic = e.italic;
    st.size = e.fontSize * scale_;
    st.wrap = e.wrap && (!e.isInput || e.multiline());
    st.width = std::max(1.f, (e.rect.w - 2 * e.padding) * scale_);
    st.align = e.hAlign;
    st.rich = !e.isInput;
    st.scale = scale_;
    if (st.family == FontFamily::Icons) shown = iconText(fonts_, shown);
    Color color = e.textColor;
    if (placeholder) color.a *= 0.45f;
    TextTex* tt = shown.empty() ? nullptr : text(shown, st, color);

    // The block in output pixels; animation scale stretches the texture.
    const float kx = xf.sx / scale_, ky = xf.sy / scale_;
    const float ix = xf.x(e.rect.x + e.padding), iy = xf.y(e.rect.y + e.padding);
    const float iw = std::max(0.f, e.rect.w - 2 * e.padding) * xf.sx,
                ih = std::max(0.f, e.rect.h - 2 * e.padding) * xf.sy;
    const float bw = (tt ? tt->layout.width : 0) * kx, bh = (tt ? tt->layout.height : 0) * ky;
    const float hf = e.hAlign == HAlign::Center ? 0.5f : e.hAlign == HAlign::Right ? 1.f : 0.f;
    const VAlign va = e.isInput && e.multiline() ? VAlign::Top : e.vAlign;
    const float vf = va == VAlign::Middle ? 0.5f : va == VAlign::Bottom ? 1.f : 0.f;
    float bx = ix + (iw - bw) * hf, by = iy + (ih - bh) * vf;

    Fonts::CaretSpot spot;
    if (focused) {
        if (placeholder || !tt) {
            spot = fonts_.caret(TextLayout{}, "", 0, st);
            spot.x = 0;
            if (!tt) {
                by = iy + (ih - spot.height * ky) * vf;
                bx = ix + iw * hf;
            }
        } else {
            spot = fonts_.caret(tt->layout, shown, std::min(options_.caret, e.text.size()), st);
        }
        // A field keeps its caret in view: long single lines slide left, tall texts slide up.
        if (!placeholder && bw > iw && !st.wrap) {
            bx = ix + std::clamp(iw - spot.x * kx - 6 * xf.sx, iw - bw, 0.f);
        }
        if (!placeholder && bh > ih && e.multiline()) {
            by = iy + std::clamp(ih - (spot.y + spot.height) * ky, ih - bh, 0.f);
        }
    }
    if (kx == 1 && ky == 1) {
        bx = std::round(bx);
        by = std::round(by);
    }

    SDL_Rect fieldClip;
    const SDL_Rect* useClip = clip;
    if (e.isInput) {
        const SDL_Rect er = xf.pixels(e.rect);
        if (clip && !SDL_IntersectRect(&er, clip, &fieldClip)) return;
        if (!clip) fieldClip = er;
        useClip = &fieldClip;
        setClip(useClip);
    }
    // The selection: a band behind the selected characters, one per line they cover.
    if (focused && tt && !placeholder && options_.selectionFrom < options_.selectionTo) {
        const std::size_t to = std::min(options_.selectionTo, e.text.size());
        const auto a = fonts_.caret(tt->layout, shown, std::min(options_.selectionFrom, to), st);
        const auto b = fonts_.caret(tt->layout, shown, to, st);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, 63, 78, 140, byte(0.28f * alpha));
        auto band = [&](float x0, float x1, float top, float height) {
            const SDL_FRect r{bx + x0 * kx, by + top * ky, std::max(0.f, x1 - x0) * kx, height * ky};
            SDL_RenderFillRectF(sdl_, &r);
        };
        if (a.y == b.y) {
            band(a.x, b.x, a.y, a.height);
        } else {
            band(a.x, tt->layout.width, a.y, a.height);
            if (b.y > a.y + a.height) band(0, tt->layout.width, a.y + a.height, b.y - a.y - a.height);
            band(0, b.x, b.y, b.height);
        }
    }
    if (tt) {
        for (TextChunk& c : tt->chunks) {
            const SDL_FRect dst{bx, by + float(c.y) * ky, float(c.w) * kx, float(c.h) * ky};
            const SDL_Rect test{int(dst.x), int(dst.y), int(dst.w) + 1, int(dst.h) + 1};
            if (!intersects(test, useClip)) continue;
            SDL_Texture* texture = chunkTexture(*tt, c);
            if (!texture) continue;
            SDL_SetTextureAlphaMod(texture, byte(color.a * alpha));
            SDL_RenderCopyF(sdl_, texture, nullptr, &dst);
        }
    }
    if (focused && options_.caretVisible) {
        const float cw = std::max(2.f, std::round(3 * xf.sx));
        const SDL_FRect caret{bx + spot.x * kx - cw / 2, by + (spot.y + spot.height * 0.12f) * ky, cw,
                              spot.height * 0.76f * ky};
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, byte(e.textColor.r), byte(e.textColor.g), byte(e.textColor.b),
                               byte(e.textColor.a * alpha));
        SDL_RenderFillRectF(sdl_, &caret);
    }
    if (e.isInput) setClip(clip);
}

// ---- The tree ----------------------------------------------------------------------------------------

void Renderer::drawOwn(const Element& e, const Xf& xf, float alpha, const SDL_Rect* clip) {
    const SDL_Rect r = xf.pixels(e.rect);
    const float s = std::min(xf.sx, xf.sy);
    const int radius = int(std::lround(e.radius * s));
    if (r.w > 0 && r.h > 0 && intersects(r, clip)) {
        const bool solid = e.color.a > 0.002f || e.isProgress;
        if (e.shadow && solid) {
            const bool opaque = !e.isProgress && !e.picture && e.sprite.empty() && e.color.a * alpha >= 0.999f &&
                                !(e.hasFill && e.fillMethod != FillMethod::None && e.fill < 0.9999f);
            drawShadow(r, radius, alpha * std::min(1.f, e.isProgress ? 1.f : e.color.a), opaque);
        }
        if (e.isProgress) {
            fillRounded(r, radius, e.color, alpha);
            const int w = int(std::lround(float(r.w) * std::clamp(e.value, 0.f, 1.f)));
            if (w > 0) fillRounded(SDL_Rect{r.x, r.y, w, r.h}, radius, e.looks->barColor, alpha);
        } else if (e.picture || !e.sprite.empty()) {
            const Tex* t = e.picture ? picture(e.picture) : sprite(e);
            if (t) {
                float x = xf.x(e.rect.x), y = xf.y(e.rect.y), w = e.rect.w * xf.sx, h = e.rect.h * xf.sy;
                if (e.preserveAspect && t->w > 0 && t->h > 0) {
                    const float k = std::min(w / float(t->w), h / float(t->h));
                    const float fw = float(t->w) * k, fh = float(t->h) * k;
                    x += (w - fw) / 2;
                    y += (h - fh) / 2;
                    w = fw;
                    h = fh;
                }
                drawImage(*t, x, y, w, h, e.color, alpha, e.hasFill ? e.fillMethod : FillMethod::None, e.fill);
            }
        } else if (e.color.a > 0.002f) {
            fillPanel(e, r, radius, alpha, clip);
        }
        if (e.looks->borderWidth > 0 && e.looks->borderColor.a > 0)
            strokeRounded(r, radius, std::max(1, int(std::lround(e.looks->borderWidth * s))), e.looks->borderColor, alpha);
    }
    if (e.hasText || e.isInput) drawText(e, xf, alpha, clip);
    if (e.particles && e.particles->alive() > 0) drawParticles(e, xf, alpha, clip);
}

// Each piece is one small shape texture, tinted, turned and scaled; pieces outside the clip are skipped.
void Renderer::drawParticles(const Element& e, const Xf& xf, float alpha, const SDL_Rect* clip) {
    const ParticleEmitter& emitter = *e.particles;
    const ParticleSettings& ps = emitter.settings();
    const Tex* piece = ps.shape == ParticleSettings::Shape::Circle ? circle(16) : roundRect(32, 32, 5);
    if (!piece || !piece->texture) return;
    const float s = std::min(xf.sx, xf.sy);
    for (const Particle& p : emitter.particles()) {
        const float a = alpha * p.color.a * p.opacity(ps.fade);
        if (a <= 0.002f) continue;
        const float w = std::max(1.f, p.size * p.stretch * s), h = std::max(1.f, p.size * s);
        const float cx = xf.x(e.rect.x + p.x), cy = xf.y(e.rect.y + p.y);
        const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        const float reach = std::max(w, h);
        if (clip && (cx + reach < float(clip->x) || cy + reach < float(clip->y) ||
                     cx - reach > float(clip->x + clip->w) || cy - reach > float(clip->y + clip->h)))
            continue;
        SDL_SetTextureColorMod(piece->texture, byte(p.color.r), byte(p.color.g), byte(p.color.b));
        SDL_SetTextureAlphaMod(piece->texture, byte(a));
        SDL_RenderCopyExF(sdl_, piece->texture, nullptr, &dst, double(p.angle), nullptr, SDL_FLIP_NONE);
    }
}

void Renderer::drawElement(const Element& e, const Xf& parent, float alpha, const SDL_Rect* clip) {
    if (!e.active || e.destroyed) return;
    const float own = e.alpha * e.animAlpha;
    const float a = alpha * own;
    if (a <= 0.002f) return;
    const Xf xf = parent.scaledFor(e);  // its children scale with it
    if (xf.sx <= 0.001f || xf.sy <= 0.001f) return;
    // A laid-out subtree away from the area drawn draws nothing there.
    if (clip && e.layoutCache.valid) {
        const Rect& x = e.extent;
        const SDL_Rect ink = xf.pixels({x.x - kInkMargin, x.y - kInkMargin, x.w + 2 * kInkMargin, x.h + 2 * kInkMargin});
        if (!SDL_HasIntersection(&ink, clip)) return;
    }
    // Over the backdrop, what it holds is not drawn again; on the backdrop, nothing from its place on.
    bool ownToo = true;
    if (skipBefore_ >= 0 || drawUpTo_ >= 0)
        if (auto it = drawn_.find(&e); it != drawn_.end() && it->second.pass == pass_) {
            const Drawn& d = it->second;
            if (skipBefore_ >= 0 && d.last < skipBefore_) return;
            if (drawUpTo_ >= 0 && d.order >= drawUpTo_) return;
            ownToo = !(skipBefore_ >= 0 && d.order < skipBefore_);
        }
    if (ownToo && own < 0.995f && !e.children.empty() && drawGroup(e, xf, alpha, own, clip)) return;
    drawSubtree(e, xf, a, clip, ownToo);
}

void Renderer::drawSubtree(const Element& e, const Xf& xf, float a, const SDL_Rect* clip, bool own) {
    if (own) drawOwn(e, xf, a, clip);
    if (e.children.empty()) return;
    SDL_Rect inner;
    const SDL_Rect* childClip = clip;
    if (e.scrollable) {
        const SDL_Rect r = xf.pixels(e.rect);
        if (clip ? !SDL_IntersectRect(&r, clip, &inner) : (inner = r, r.w <= 0 || r.h <= 0)) return;
        childClip = &inner;
        setClip(childClip);
    }
    for (const auto& c : e.children) drawElement(*c, xf, a, childClip);
    if (e.scrollable) setClip(clip);
}

// The pixels a particle effect's pieces cover, which may fly far outside the element's rectangle.
void Renderer::addParticleBounds(const Element& e, const Xf& xf, SDL_Rect& r) {
    for (const Particle& p : e.particles->particles()) {
        const int reach = int(std::ceil(p.size * std::max(1.f, p.stretch) * std::max(xf.sx, xf.sy)));
        const SDL_Rect pr{int(xf.x(e.rect.x + p.x)) - reach, int(xf.y(e.rect.y + p.y)) - reach, 2 * reach, 2 * reach};
        SDL_UnionRect(&r, &pr, &r);
    }
}

// The pixels a subtree may touch (its rectangles, with room for shadows).
void Renderer::bounds(const Element& e, const Xf& parent, SDL_Rect& out, bool& any) const {
    if (!e.active || e.destroyed) return;
    const Xf xf = parent.scaledFor(e);
    SDL_Rect r = xf.pixels(e.rect);
    if (e.shadow) {
        const int m = int(std::ceil((2 * kShadowBlur + kShadowDrop) * scale_));
        r = {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
    }
    if (e.particles) addParticleBounds(e, xf, r);
    if (r.w > 0 && r.h > 0) {
        if (any)
            SDL_UnionRect(&out, &r, &out);
        else
            out = r;
        any = true;
    }
    if (e.scrollable) return;  // its content stays inside it
    for (const auto& c : e.children) bounds(*c, xf, out, any);
}

SDL_Texture* Renderer::layer(std::size_t depth) {
    constexpr std::size_t kMaxDepth = 4;
    if (depth >= kMaxDepth) return nullptr;
    if (layers_.size() <= depth) layers_.resize(depth + 1, nullptr);
    if (!layers_[depth]) {
        int w = 0, h = 0;
        if (SDL_QueryTexture(target_, nullptr, nullptr, &w, &h) != 0) return nullptr;
        layers_[depth] = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    }
    return layers_[depth];
}

// Draws a subtree as one group at `groupAlpha`: the layer starts as a copy of what lies beneath, the
// subtree is drawn on it at full strength, and the layer then blends back over the same pixels. Where the
// subtree draws nothing the copy blends over itself and nothing changes.
bool Renderer::drawGroup(const Element& e, const Xf& xf, float alpha, float groupAlpha, const SDL_Rect* clip) {
    if (!target_) return false;
    SDL_Rect area{};
    bool any = false;
    bounds(e, xf, area, any);
    if (!any) return true;
    SDL_Rect region;
    if (clip ? !SDL_IntersectRect(&area, clip, &region) : (region = area, false)) return true;
    SDL_Texture* below = target_;
    SDL_Texture* top = layer(depth_);
    if (!top) return false;
    if (SDL_SetRenderTarget(sdl_, top) != 0) return false;
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetTextureBlendMode(below, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(below, 255, 255, 255);
    SDL_SetTextureAlphaMod(below, 255);
    SDL_RenderCopy(sdl_, below, &region, &region);
    target_ = top;
    ++depth_;
    setClip(&region);
    drawSubtree(e, xf, alpha, &region);
    --depth_;
    target_ = below;
    SDL_SetRenderTarget(sdl_, below);
    setClip(clip);
    SDL_SetTextureBlendMode(top, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(top, 255, 255, 255);
    SDL_SetTextureAlphaMod(top, byte(groupAlpha));
    SDL_RenderCopy(sdl_, top, &region, &region);
    return true;
}

void Renderer::draw(const Element& root, const DrawOptions& options) {
    paint(root, options, true);
}

void Renderer::drawOver(const Element& root) {
    paint(root, {}, false);
}

void Renderer::paint(const Element& root, const DrawOptions& options, bool clear) {
    ++frame_;
    options_ = options;
    target_ = SDL_GetRenderTarget(sdl_);
    depth_ = 0;
    // Layers follow the size of the target they sit on.
    if (target_ && !layers_.empty() && layers_.front()) {
        int w = 0, h = 0, lw = 0, lh = 0;
        SDL_QueryTexture(target_, nullptr, nullptr, &w, &h);
        SDL_QueryTexture(layers_.front(), nullptr, nullptr, &lw, &lh);
        if (w != lw || h != lh) dropLayers();
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
    if (clear) SDL_RenderClear(sdl_);
    const SDL_Rect canvas{0, 0, int(std::lround(kCanvasWidth * scale_)), int(std::lround(kCanvasHeight * scale_))};
    setClip(&canvas);
    Xf xf{scale_, scale_, 0, 0};
    drawElement(root, xf, 1, &canvas);
    SDL_RenderSetClipRect(sdl_, nullptr);
    options_ = {};
    evict();
}

void Renderer::dropLayers() {
    for (SDL_Texture* t : layers_)
        if (t) SDL_DestroyTexture(t);
    layers_.clear();
    dropBackdrop();
}

void Renderer::dropBackdrop() {
    if (backdrop_.texture) SDL_DestroyTexture(backdrop_.texture);
    backdrop_ = {};
    backdropValid_ = useBackdrop_ = false;
    planned_ = -1;
}

// Textures not used for a while go when there are many texts, or when the cached textures pass their
// budget: the least recently used first, never one drawn in this frame.
void Renderer::evict() {
    std::erase_if(pictures_, [](auto& entry) {
        if (!entry.second.picture.expired()) return false;
        if (entry.second.tex.texture) SDL_DestroyTexture(entry.second.tex.texture);
        return true;
    });
    auto dropText = [this](const TextTex& t) {
        for (auto& c : t.chunks)
            if (c.texture) {
                SDL_DestroyTexture(c.texture);
                cachedBytes_ -= std::min(cachedBytes_, bytesOf(c.w, c.h));
            }
    };
    if (texts_.size() > 400)
        std::erase_if(texts_, [&](auto& entry) {
            if (entry.second.lastUsed >= frame_ - 60) return false;
            dropText(entry.second);
            return true;
        });
    if (cachedBytes_ <= kTextureBudget) return;
    // The frame up to which entries go: the oldest first, until three quarters of the budget remain.
    std::vector<std::pair<long, std::size_t>> ages;
    auto note = [&](long used, std::size_t bytes) {
        if (used < frame_) ages.emplace_back(used, bytes);
    };
    for (auto* map : {&shapes_, &roundRects_})
        for (auto& [k, t] : *map) note(t.used, bytesOf(t.w, t.h));
    for (auto& [k, t] : icons_) note(t.used, bytesOf(t.w, t.h));
    for (auto& [k, t] : texts_) {
        std::size_t bytes = 0;
        for (auto& c : t.chunks)
            if (c.texture) bytes += bytesOf(c.w, c.h);
        note(t.lastUsed, bytes);
    }
    std::sort(ages.begin(), ages.end());
    std::size_t left = cachedBytes_;
    long cutoff = -1;
    for (auto& [used, bytes] : ages) {
        if (left <= kTextureBudget / 4 * 3) break;
        left -= std::min(left, bytes);
        cutoff = used;
    }
    if (cutoff < 0) return;
    auto old = [&](auto& entry) {
        if (entry.second.used > cutoff) return false;
        release(entry.second);
        return true;
    };
    std::erase_if(shapes_, old);
    std::erase_if(roundRects_, old);
    std::erase_if(icons_, old);
    std::erase_if(texts_, [&](auto& entry) {
        if (entry.second.lastUsed > cutoff) return false;
        dropText(entry.second);
        return true;
    });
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
    if (e.hasText && !e.isInput && !e.text.empty() && fonts_.usable()) {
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
        const std::string shown = st.family == FontFamily::Icons ? iconText(fonts_, e.text) : e.text;
        if (TextTex* tt = text(shown, st, e.textColor)) {
            const float kx = xf.sx / scale_, ky = xf.sy / scale_;
            const float ix = xf.x(e.rect.x + e.padding), iy = xf.y(e.rect.y + e.padding);
            const float iw = std::max(0.f, e.rect.w - 2 * e.padding) * xf.sx,
                        ih = std::max(0.f, e.rect.h - 2 * e.padding) * xf.sy;
            const float bw = tt->layout.width * kx, bh = tt->layout.height * ky;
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
void Renderer::makeBackdrop(const Element& root) {
    int w = 0, h = 0;
    if (!target_ || SDL_QueryTexture(target_, nullptr, nullptr, &w, &h) != 0) return;
    if (backdrop_.texture && (backdrop_.w != w || backdrop_.h != h)) dropBackdrop();
    if (!backdrop_.texture) {
        backdrop_.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!backdrop_.texture) return;
        backdrop_.w = w;
        backdrop_.h = h;
    }
    SDL_Texture* canvas = target_;
    if (SDL_SetRenderTarget(sdl_, backdrop_.texture) != 0) return;
    target_ = backdrop_.texture;
    const SDL_Rect whole{0, 0, w, h};
    setClip(&whole);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
    SDL_RenderFillRect(sdl_, &whole);
    drawUpTo_ = planned_;
    drawElement(root, Xf{scale_, scale_, 0, 0}, 1, &whole);
    drawUpTo_ = -1;
    target_ = canvas;
    SDL_SetRenderTarget(sdl_, canvas);
    backdrop_.split = planned_;
    backdrop_.hash = plannedHash_;
    backdrop_.made = pass_;
    backdropValid_ = useBackdrop_ = true;
    planned_ = -1;
}

void Renderer::drawAreas(const Element& root, const std::vector<SDL_Rect>& areas, const DrawOptions& options) {
    ++frame_;
    options_ = options;
    target_ = SDL_GetRenderTarget(sdl_);
    depth_ = 0;
    if (planned_ >= 0) makeBackdrop(root);
    drewOver_ = useBackdrop_ && backdrop_.texture;
    if (drewOver_) {
        SDL_SetTextureBlendMode(backdrop_.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(backdrop_.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(backdrop_.texture, 255);
        skipBefore_ = backdrop_.split;
    }
    Xf xf{scale_, scale_, 0, 0};
    for (const SDL_Rect& area : areas) {
        setClip(&area);
        if (drewOver_) {
            SDL_RenderCopy(sdl_, backdrop_.texture, &area, &area);
        } else {
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
            SDL_RenderFillRect(sdl_, &area);
        }
        drawElement(root, xf, 1, &area);
    }
    skipBefore_ = -1;
    SDL_RenderSetClipRect(sdl_, nullptr);
    options_ = {};
    evict();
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

