/*
 * Draws a paint list on an SDL_Renderer and caches the textures that drawing needs. A drawing is
 * bracketed by begin(), which counts a new frame and takes up the current render target, and
 * end(), which trims the caches; rasterise() runs in between and hands each visible command to a
 * draw method. Those methods share the current target, clip and group strength as members, so code
 * that changes one of them has to put it back. Cached textures are mostly stamped with the frame
 * of their last use, which decides what goes first once the byte budget is exceeded. Failed
 * textures are cached as empty entries, so a missing picture is not looked for again at each
 * drawing.
 */
#include "backends/desktop/sdl_rasteriser.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/resources.h"

namespace quorane::backend {
namespace {

// Pictures larger than this are shrunk when loaded.
constexpr int kMaxTexture = 2048;
// Text blocks taller than this are split into several textures, made when they first show.
constexpr int kMaxChunk = 1024;
// Shapes larger than this are cut from a few sizes (eight a doubling) and scaled, so that a growing
// circle or shadow reuses a handful of textures instead of making one per radius.
constexpr int kExactShapes = 32;
// What the textures made from shapes, icons and texts may hold before the least recently used go.
constexpr std::size_t kTextureBudget = std::size_t(48) << 20;
constexpr float kPi = std::numbers::pi_v<float>;

// The half makes the cast round instead of truncate: 0.5 gives 127.5 + 0.5 = 128. Values below 0
// end at 0 and values above 1 at 255, so a caller may pass a product that overshoots.
Uint8 byte(float v) {
    return Uint8(std::clamp(v * 255.f + 0.5f, 0.f, 255.f));
}

// The caller owns the surface and gets null on failure. A side of zero or less becomes one pixel,
// so an empty shape still gives a valid, fully transparent surface.
SDL_Surface* newSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_memset(s->pixels, 0, std::size_t(s->pitch) * std::size_t(s->h));
    return s;
}

// The pitch counts bytes and may be wider than the pixels of a row, so the step is taken on bytes
// before the cast. y is not checked and must lie within the surface.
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
            // The colour is written even where the alpha is zero. With straight alpha, linear
            // scaling mixes neighbouring colours too, and a different colour in the transparent
            // pixels would show as a fringe along the edge.
            p[x] = (Uint32(byte(a)) << 24) | rgb;
        }
    }
    return s;
}

// A white disc filling a square of 2r pixels, its alpha the coverage of each pixel centre (r + 0.5 minus the
// centre's distance from the middle), as coverage() makes it; only the pixels near the edge take a square
// root, one quarter is worked out and mirrored into the others.
SDL_Surface* discCoverage(int radius) {
    const int side = 2 * radius;
    SDL_Surface* s = newSurface(side, side);
    if (!s) return nullptr;
    const float r = float(radius);
    for (int y = 0; y < radius; ++y) {
        Uint32* top = row(s, y);
        Uint32* bottom = row(s, side - 1 - y);
        const float dy = float(y) + 0.5f - r;
        // Past `inside` (counted from the middle) a pixel centre is within r - 0.5 of the middle: whole.
        const float innerR = r - 0.5f;
        // What remains under the root for the horizontal distance in this row; zero or less means
        // that no pixel of the row is whole.
        const float inner2 = innerR * innerR - dy * dy;
        // The pixel n places from the middle has its centre at n + 0.5, hence the half taken off.
        // With radius 2, the row y = 1 has dy = -0.5 and inner2 = 2.25 - 0.25 = 2, so inside =
        // floor(1.41 - 0.5) = 0: just the pixel next to the middle is whole. The row y = 0 has
        // inner2 = 0 and gets -1, so each of its pixels takes the root.
        int inside = inner2 > 0 ? int(std::floor(std::sqrt(inner2) - 0.5f)) : -1;  // pixels from the middle
        inside = std::min(inside, radius - 1);
        for (int x = 0; x < radius; ++x) {  // the left half, x from the edge towards the middle
            const int fromMiddle = radius - 1 - x;
            Uint32 pixel;
            if (fromMiddle <= inside) {
                pixel = 0xFFFFFFFFu;
            } else {
                const float dx = float(x) + 0.5f - r;
                const float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
                pixel = (Uint32(byte(a)) << 24) | 0xFFFFFFu;
            }
            // The side is even, so there is no middle row or column and the four mirrored places
            // are distinct.
            top[x] = top[side - 1 - x] = bottom[x] = bottom[side - 1 - x] = pixel;
        }
    }
    return s;
}

// Signed distance from a point to a rounded box centred at (cx, cy) with half extents hx, hy, corner r.
float roundedBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float r) {
    // Negative inside, zero on the edge, positive outside. With half extents 10 and r = 4, the
    // centre gives qx = qy = -6 and so -6 - 4 = -10, while the middle of the right edge gives qx =
    // 4 and so 4 - 4 = 0. r must not exceed hx or hy.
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
            // Nothing beneath, or nothing that could show through: the source pixel is the result
            // and the divisions are saved.
            if (da == 0 || sa == 255) {
                dp[dx] = s;
                continue;
            }
            // What the lower pixel still contributes. For a source alpha of 128 over an opaque
            // pixel, keep = 255 * 127 / 255 = 127 and oa = 255, so white over black gives 255 *
            // 128 / 255 = 128. oa cannot be zero here, since sa is at least 1.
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
    // Takes over `s`: it is either freed on the way or handed back as the result, so the caller
    // must use only the returned surface. Null passes through, which lets a failed load be given
    // straight in.
    if (!s) return nullptr;
    // SDL's linear stretch wants both surfaces in one 32-bit format, and newSurface() makes
    // ARGB8888.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
        if (!s) return nullptr;
    }
    maxW = std::max(1, maxW);
    maxH = std::max(1, maxH);
    while (s->w > maxW || s->h > maxH) {
        // No step goes below half, because a bilinear stretch reads only neighbouring pixels and
        // would skip some at a stronger reduction. 5000 x 1000 into 2048 x 2048 goes to 2500 x 500
        // first, then with k = 0.8192 to 2048 x 410.
        const float k = std::max(0.5f, std::min(float(maxW) / float(s->w), float(maxH) / float(s->h)));
        const int w = std::max(1, int(std::lround(float(s->w) * k))),
                  h = std::max(1, int(std::lround(float(s->h) * k)));
        SDL_Surface* d = newSurface(w, h);
        if (!d || SDL_SoftStretchLinear(s, nullptr, d, nullptr) != 0) {
            // If a step fails, the last good surface is returned, at the size reached so far.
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
    // The result is never below r, so large shapes are scaled down, not up. For r = 40, log2 * 8
    // is 42.6, rounded up to 43, and 2^(43/8) = 41.5 gives 42; 41 gives 42 as well and shares the
    // texture. The small terms keep exact steps where they are, so 64 stays 64. Apply it once
    // only: 42 itself would go on to 46.
    if (r <= kExactShapes) return r;
    const double steps = std::ceil(std::log2(double(r)) * 8 - 1e-9);
    return int(std::ceil(std::exp2(steps / 8) - 1e-6));
}

// Four bytes a pixel. The sides are widened before the multiplication, so a large texture does not
// overflow an int, and a negative side counts as zero.
std::size_t bytesOf(int w, int h) {
    return std::size_t(std::max(0, w)) * std::size_t(std::max(0, h)) * 4;
}

// Encodes one code point in one to four bytes, the lead byte telling how many follow: U+E000
// becomes EE 80 80.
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

void SdlRasteriser::setResources(const platform::Resources* resources) {
    // The pointers are compared, not what they refer to, so passing the same object again keeps
    // the sprites.
    if (resources == resources_) return;
    resources_ = resources;
    // Destroyed directly and not through release(), because sprites are not counted in
    // cachedBytes_.
    for (auto& [k, t] : sprites_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    sprites_.clear();
    missing_.clear();
}

// Ends the life of each pointer handed out by the caches, so it must not run between fetching a
// texture and drawing with it. The names in missing_ stay.
void SdlRasteriser::dropTextures() {
    auto drop = [](auto& map) {
        for (auto& [k, t] : map)
            if (t.texture) SDL_DestroyTexture(t.texture);
        map.clear();
    };
    drop(shapes_);
    drop(roundRects_);
    drop(sprites_);
    drop(icons_);
    // A picture's texture sits inside its entry, beside the handle that identifies the picture, so
    // the helper above does not fit this map.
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
    // Set to zero outright, since each counted texture has just been destroyed.
    cachedBytes_ = 0;
}

// Takes over the surface and frees it whether or not a texture comes of it. A null surface or a
// failed creation gives a Tex without a texture. The bytes are not counted here: keep() does that
// for the caches that fall under the budget.
SdlRasteriser::Tex SdlRasteriser::fromSurface(SDL_Surface* s, bool linear) {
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

// Destroys the texture but leaves its map entry, which the caller must erase. The subtraction is
// capped, so the unsigned count cannot wrap below zero.
void SdlRasteriser::release(const Tex& t) {
    if (!t.texture) return;
    SDL_DestroyTexture(t.texture);
    cachedBytes_ -= std::min(cachedBytes_, bytesOf(t.w, t.h));
}

// Call it once for each new cached texture, as every call adds the size again and release() takes
// it off once. The argument must be the entry inside the map, because its address is what callers
// get; it stays good until the entry is erased.
const SdlRasteriser::Tex* SdlRasteriser::keep(Tex& t) {
    if (t.texture) cachedBytes_ += bytesOf(t.w, t.h);
    return &t;
}

// ---- Shapes ------------------------------------------------------------------------------------------

// A disc of `radius` pixels (made at shapeSize(radius): draw its quarters scaled to the radius wanted).
const SdlRasteriser::Tex* SdlRasteriser::circle(int radius) {
    // The key uses the size made, not the size asked for, so neighbouring large radii find the
    // same entry.
    radius = shapeSize(radius);
    // The first number keeps discs (0), rings (1) and shadows (2) apart in the one map.
    const auto key = std::make_tuple(0, radius, 0);
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    return keep(shapes_[key] = fromSurface(discCoverage(radius), true));
}

// Made at the exact radius, unlike a disc: scaling would change the width of the line too. It is
// therefore drawn pixel for pixel, and nearest sampling is enough.
const SdlRasteriser::Tex* SdlRasteriser::ring(int radius, int width) {
    const auto key = std::make_tuple(1, radius, width);
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    const float r = float(radius), inner = float(radius - width);
    Tex t = fromSurface(coverage(2 * radius, 2 * radius,
                                 [r, inner](float x, float y) {
                                     const float d = std::hypot(x - r, y - r);
                                     // The coverage of the outer disc minus that of the inner one.
                                     // With radius 10 and width 2, a distance of 9 gives 1 - 0 =
                                     // 1, a distance of 8 gives 1 - 0.5 = 0.5 and a distance of 5
                                     // gives 1 - 1 = 0.
                                     return std::clamp(r - d + 0.5f, 0.f, 1.f) - std::clamp(inner - d + 0.5f, 0.f, 1.f);
                                 }),
                        false);
    return keep(shapes_[key] = t);
}

// A blurred rounded box: corners of (radius + 2 blur) pixels around a 2-pixel middle that stretches. The
// radius is made at shapeSize(radius); the corners are scaled to the radius wanted.
const SdlRasteriser::Tex* SdlRasteriser::shadow(int radius, int blur) {
    radius = shapeSize(radius);
    const auto key = std::make_tuple(2, radius, blur);
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    // The blur needs room outside the box. For radius 10 and blur 4 the corner is 18 and the size
    // 38; the box has half extent 11 about the centre 19, which leaves 8 pixels, twice the blur,
    // on each side.
    const int corner = radius + 2 * blur;
    const int size = 2 * corner + 2;
    const float c = float(size) / 2, half = float(radius) + 1, r = float(radius);
    const float sigma = std::max(1.f, float(blur) / 2);
    Tex t = fromSurface(coverage(
                            size, size,
                            [=](float x, float y) {
                                const float d = roundedBoxDistance(x, y, c, c, half, half, r);
                                // The profile of a straight edge blurred by a Gaussian: half
                                // strength on the edge, rising to full inside and falling to
                                // nothing outside. With blur 4, sigma is 2, and the margin of 8 is
                                // four sigma, where nothing visible is left to be cut off at the
                                // texture's border.
                                return kShadowAlpha * 0.5f * std::erfc(d / (sigma * 1.41421356f));
                            },
                            true),
                        true);
    return keep(shapes_[key] = t);
}

// One texture for each exact size, with the box touching all four sides of it. Used where the
// whole shape has to be a single image: the radial fill of a panel and the square particles. The
// radius must not exceed half the shorter side.
const SdlRasteriser::Tex* SdlRasteriser::roundRect(int w, int h, int radius) {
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

void SdlRasteriser::fillRounded(const SDL_Rect& r, int radius, const Color& c, float alpha) {
    if (r.w <= 0 || r.h <= 0 || c.a * alpha <= 0.002f) return;
    // A radius larger than the box allows is cut down, so a huge radius gives a pill or, on a
    // square, a circle.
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
    // Source and target quarters may differ in size: for R = 40 the disc was made at 42, and
    // quarters of 42 pixels are drawn into 40.
    const int S = t->w / 2;  // the radius the disc was made at
    const SDL_Rect src[4] = {{0, 0, S, S}, {S, 0, S, S}, {0, S, S, S}, {S, S, S, S}};
    const SDL_Rect dst[4] = {
        {r.x, r.y, R, R}, {r.x + r.w - R, r.y, R, R}, {r.x, r.y + r.h - R, R, R}, {r.x + r.w - R, r.y + r.h - R, R, R}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(sdl_, t->texture, &src[i], &dst[i]);
    // The rest of the box in pieces that touch neither each other nor the corners, so a
    // translucent fill has one strength throughout. A 100 x 60 box with R = 20 gets a middle
    // column of 60 x 60 and two side bands of 20 x 20.
    SDL_Rect rects[3];
    int n = 0;
    if (r.w - 2 * R > 0) rects[n++] = {r.x + R, r.y, r.w - 2 * R, r.h};
    if (r.h - 2 * R > 0) {
        rects[n++] = {r.x, r.y + R, R, r.h - 2 * R};
        rects[n++] = {r.x + r.w - R, r.y + R, R, r.h - 2 * R};
    }
    // Nothing is left to fill when the four quarters already make up the whole box, as for a
    // circle.
    if (n) SDL_RenderFillRects(sdl_, rects, n);
}

void SdlRasteriser::strokeRounded(const SDL_Rect& r, int radius, int width, const Color& c, float alpha) {
    if (r.w <= 0 || r.h <= 0 || c.a * alpha <= 0.002f) return;
    // At half the shorter side the opposite edges meet; a wider line would make them overlap and
    // blend twice.
    width = std::min(width, std::min(r.w, r.h) / 2);
    if (width <= 0) return;
    int R = std::min({radius, r.w / 2, r.h / 2});
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
    if (R <= 0) {
        // The upright edges leave out the rows taken by the top and bottom ones, so a translucent
        // border is not darker at its corners.
        const SDL_Rect edges[4] = {{r.x, r.y, r.w, width},
                                   {r.x, r.y + r.h - width, r.w, width},
                                   {r.x, r.y + width, width, r.h - 2 * width},
                                   {r.x + r.w - width, r.y + width, width, r.h - 2 * width}};
        SDL_RenderFillRects(sdl_, edges, 4);
        return;
    }
    // A ring cannot be wider than its radius, so a thick line rounds the corner more: radius 2
    // with width 6 is drawn with R = 6. This still fits the box, because the width is at most half
    // of either side.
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
    // The straight stretches between the corner pieces; a side made up of its two corners alone
    // has none.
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

// Draws the shadow in nine pieces: corners at a fixed size, edges stretched along one direction
// and the middle along both, so one texture serves panels of any width and height.
void SdlRasteriser::drawShadow(const SDL_Rect& r, int radius, float alpha, bool covered) {
    const int blur = std::max(2, int(std::lround(kShadowBlur * scale_)));
    const int drop = int(std::lround(kShadowDrop * scale_));
    const int R = std::max(0, std::min({radius, r.w / 2, r.h / 2}));
    const Tex* t = shadow(R, blur);
    if (!t->texture) return;
    SDL_SetTextureColorMod(t->texture, 255, 255, 255);
    // The texture already holds kShadowAlpha in its pixels, so only the further strength is set
    // here.
    SDL_SetTextureAlphaMod(t->texture, byte(alpha));
    const int M = 2 * blur, C = R + M;
    // C is the corner as drawn and S the corner as made. For R = 40 and blur 4 the texture was
    // made at radius 42, so S = 42 + 8 = 50 while C = 40 + 8 = 48.
    const int S = (t->w - 2) / 2;  // the corner the texture was made with
    const SDL_Rect o{r.x - M, r.y - M + drop, r.w + 2 * M, r.h + 2 * M};
    // Works out as r.w - 2R and r.h - 2R, so neither is negative for a valid box; zero means that
    // the pieces on either side meet.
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
        // The middle is cut to start at the panel's bottom edge. For a panel from 0 to 100 with a
        // drop of 6, the middle ends at 106 - R: with R = 0 six rows remain, with R = 10 the
        // height becomes -4 and the loop below passes the piece over.
        const int bottom = mid.y + mid.h;
        mid.y = std::max(mid.y, r.y + r.h);
        mid.h = bottom - mid.y;
    }
    for (int i = 0; i < 9; ++i) {
        const SDL_Rect& d = i == 8 ? mid : dst[i];
        if (d.w > 0 && d.h > 0) SDL_RenderCopy(sdl_, t->texture, &src[i], &d);
    }
}

// The clip is remembered as well as set, because the draw methods test against it and restore it
// after a change of their own. Null leaves the old rectangle in clip_, so clipped_ must be asked
// first.
void SdlRasteriser::setClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
    SDL_RenderSetClipRect(sdl_, clip);
}

// ---- Images ------------------------------------------------------------------------------------------

const SdlRasteriser::Tex* SdlRasteriser::icon(const std::string& name, int px) {
    // Clamped before the key is built, so sizes beyond the limits share the entry of the limit.
    px = std::clamp(px, 1, kMaxTexture);
    const auto key = std::make_pair(name, px);
    if (auto it = icons_.find(key); it != icons_.end()) {
        it->second.used = frame_;
        // An empty entry means that an earlier attempt failed; null is returned without trying
        // again.
        return it->second.texture ? &it->second : nullptr;
    }
    Tex t;
    const auto cp = fonts_.iconCodepoint(name);
    TTF_Font* f = cp ? fonts_.font(FontFamily::Icons, false, false, px) : nullptr;
    if (f && TTF_GlyphIsProvided32(f, Uint32(*cp))) {
        // Rendered in white, so that the colour set at drawing time comes out unchanged and one
        // texture serves each tint.
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, Uint32(*cp), SDL_Color{255, 255, 255, 255});
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
        }
        t = fromSurface(s, true);
    }
    // The prefix keeps icon names apart from sprite names in the one set.
    if (!t.texture) missing_.insert("icon:" + name);
    keep(icons_[key] = t);
    return t.texture ? &icons_[key] : nullptr;
}

// Sprites carry no use stamp on a hit and are not counted, as evict() does not touch them: they
// stay until the resources change or the textures are dropped.
const SdlRasteriser::Tex* SdlRasteriser::sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.texture ? &it->second : nullptr;
    Tex t;
    if (resources_) {
        if (auto path = resources_->locate(name, {".png", ".jpg", ".jpeg", ""}))
            t = fromSurface(shrink(IMG_Load(path->c_str()), kMaxTexture, kMaxTexture), true);
    }
    // The empty entry stored next keeps the file from being looked for at each drawing.
    if (!t.texture) missing_.insert(name);
    sprites_[name] = t;
    return t.texture ? &sprites_[name] : nullptr;
}

const SdlRasteriser::Tex* SdlRasteriser::picture(const platform::PictureHandle& p) {
    // SDL will read width * height pixels straight from this memory, so a picture holding fewer is
    // turned away first.
    if (!p || p->width <= 0 || p->height <= 0 || p->pixels.size() < std::size_t(p->width) * std::size_t(p->height))
        return nullptr;
    if (auto it = pictures_.find(p.get()); it != pictures_.end()) {
        // The map is keyed by address, and a new picture may be given the address of one that has
        // gone. The stored handle tells them apart: if it no longer leads to this picture, the
        // entry is stale and is replaced.
        if (it->second.picture.lock() == p) return it->second.tex.texture ? &it->second.tex : nullptr;
        if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
        pictures_.erase(it);
    }
    // This surface borrows the picture's memory, which is only read through it; the cast is there
    // because SDL takes a non-const pointer. Freeing the surface leaves the pixels alone.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<platform::Rgba*>(p->pixels.data()), p->width,
                                                           p->height, 32, p->width * 4, SDL_PIXELFORMAT_RGBA32);
    // The copy owns its pixels, which shrink() needs in order to free or replace it.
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
void SdlRasteriser::drawImage(const Tex& t, float x, float y, float w, float h, const Color& c, float alpha,
                         FillMethod method, float fill) {
    if (!t.texture || w <= 0 || h <= 0 || c.a * alpha <= 0.002f) return;
    // Clamped first, so fills outside 0 to 1 act as empty or full.
    fill = std::clamp(fill, 0.f, 1.f);
    if (method != FillMethod::None && fill <= 0) return;
    SDL_SetTextureColorMod(t.texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t.texture, byte(c.a * alpha));
    // A fill this close to full is drawn whole, which also spares the radial case a sector of
    // almost no angle.
    if (method == FillMethod::None || fill >= 0.9999f) {
        const SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyF(sdl_, t.texture, nullptr, &dst);
        return;
    }
    if (method == FillMethod::Horizontal) {
        // The source is cut in whole pixels, at least one, while the target width keeps the exact
        // fraction, so a growing bar moves smoothly even when the texture is small.
        const SDL_Rect src{0, 0, std::max(1, int(std::lround(float(t.w) * fill))), t.h};
        const SDL_FRect dst{x, y, w * fill, h};
        SDL_RenderCopyF(sdl_, t.texture, &src, &dst);
        return;
    }
    if (method == FillMethod::Vertical) {
        const int sh = std::max(1, int(std::lround(float(t.h) * fill)));
        const SDL_Rect src{0, t.h - sh, t.w, sh};
        // The top moves down by the unfilled share, so the bottom edge stays put: h = 80 at a fill
        // of 0.25 starts 60 lower and is 20 high.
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
    // The drawing has to leave the current target and return to it, so this needs a texture as the
    // target. Without one, or without a scratch texture, nothing is drawn.
    SDL_Texture* scratch = target_ ? scratchTexture(sw, sh) : nullptr;
    if (!scratch) return;
    const float hw = float(sw) / 2, hh = float(sh) / 2;
    // Angles run clockwise from the top. The fan covers start to end, which is the part to be
    // removed: at a fill of 0.25 it begins at a quarter turn.
    const float start = fill * 2 * kPi, end = 2 * kPi;
    // The angle of the top right corner; the other three follow by symmetry. Only corners past the
    // start belong to the fan. For a square at 0.25 the angles are 90, 135, 225, 315 and 360
    // degrees, which make four triangles.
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
        // How far the ray from the centre runs before it meets the nearer side. A ray parallel to
        // a side never meets it, and the large number stands in for the division by zero.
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
    // The image goes in with its own colours and unblended, replacing whatever the last use left
    // in this area. The tint waits until the scratch is drawn; setting it here as well would apply
    // it twice.
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl_, t.texture, nullptr, &area);
    // The texture belongs to a cache and its next user expects it to blend.
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    // Untextured triangles follow the draw blend mode. Blended, a fully transparent colour would
    // change nothing; without blending it overwrites the pixels and clears them.
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(sdl_, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
    // The clip is set again once the target is back, since the scratch was drawn without one.
    SDL_SetRenderTarget(sdl_, target_);
    setClip(clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(scratch, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(scratch, byte(c.a * alpha));
    const SDL_FRect dst{x, y, w, h};
    // Only the part just drawn is copied: the scratch may be larger and hold remains of earlier
    // images beyond it.
    SDL_RenderCopyF(sdl_, scratch, &area, &dst);
}

// One texture that only grows, each side for itself: 100 x 40 followed by 60 x 80 gives 100 x 80.
// Its contents are not cleared, so the caller must overwrite the area it uses. The next call may
// destroy it, so the pointer is not for keeping.
SDL_Texture* SdlRasteriser::scratchTexture(int w, int h) {
    if (scratch_.texture && scratch_.w >= w && scratch_.h >= h) return scratch_.texture;
    if (scratch_.texture) SDL_DestroyTexture(scratch_.texture);
    scratch_.w = std::max(w, scratch_.w);
    scratch_.h = std::max(h, scratch_.h);
    scratch_.texture =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratch_.w, scratch_.h);
    if (scratch_.texture) SDL_SetTextureBlendMode(scratch_.texture, SDL_BLENDMODE_BLEND);
    return scratch_.texture;
}

void SdlRasteriser::fillPanel(const PaintPanel& p, const SDL_Rect& r, int radius) {
    if (p.fillMethod == FillMethod::None) {
        fillRounded(r, radius, p.color, p.alpha);
        return;
    }
    const float f = std::clamp(p.fillAmount, 0.f, 1.f);
    if (f <= 0) return;
    if (p.fillMethod == FillMethod::Radial) {
        // The panel becomes an image here, because the radial cut works on a texture and not on
        // the rectangles and quarters of fillRounded().
        if (const Tex* t = roundRect(r.w, r.h, std::min({radius, r.w / 2, r.h / 2})))
            drawImage(*t, float(r.x), float(r.y), float(r.w), float(r.h), p.color, p.alpha, FillMethod::Radial, f);
        return;
    }
    // The whole rounded box is drawn under a clip narrowed to the filled part. Drawing a smaller
    // box instead would round the moving edge: a 200 wide bar at 0.25 shows its first 50 pixels,
    // rounded on the left and straight on the right.
    SDL_Rect part = r;
    if (p.fillMethod == FillMethod::Horizontal) {
        part.w = int(std::lround(float(r.w) * f));
    } else {
        part.h = int(std::lround(float(r.h) * f));
        // Vertical fills grow from the bottom edge upwards.
        part.y = r.y + r.h - part.h;
    }
    const SDL_Rect clip = clip_;
    const bool clipped = clipped_;
    SDL_Rect cut;
    // The filled part is joined with the clip already in force, so it cannot draw outside it. If
    // the two do not meet, the clip has not been touched and nothing needs restoring.
    if (!clipped || SDL_IntersectRect(&part, &clip, &cut)) {
        setClip(clipped ? &cut : &part);
        fillRounded(r, radius, p.color, p.alpha);
        setClip(clipped ? &clip : nullptr);
    }
}

// ---- Text --------------------------------------------------------------------------------------------

// Text textures hold their colour; only the alpha varies when drawn.
SdlRasteriser::TextTex* SdlRasteriser::text(const std::string& shown, const TextStyle& st, const Color& color) {
    // The key holds what changes the texture's pixels, with the text last, so that no character in
    // it can be taken for a style field. The alpha is left out, so a fading text keeps one entry.
    std::string key;
    key.reserve(shown.size() + 64);
    key += std::to_string(int(st.family));
    key += st.bold ? 'b' : '-';
    key += st.italic ? 'i' : '-';
    key += st.wrap ? 'w' : '-';
    key += st.rich ? 'r' : '-';
    key += char('0' + int(st.align));
    // Sizes are rounded to quarters and widths to whole units, so tiny changes during an animation
    // reuse an entry: 24.1 * 4 = 96.4 rounds to 96, the same as 24.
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
        // A run of blank lines gets no chunk and so costs no texture.
        bool any = false;
        for (std::size_t k = i; k < j; ++k) any = any || !lines[k].segments.empty();
        if (any) {
            TextChunk c;
            c.first = i;
            c.last = j;
            c.y = int(std::lround(top));
            // The few spare pixels keep glyph edges that reach past the measured size from being
            // cut.
            c.w = std::min(8192, int(std::ceil(tt.layout.width)) + 4);
            c.h = int(std::ceil(lines[j - 1].y + lines[j - 1].height - top)) + 2;
            tt.chunks.push_back(c);
        }
        i = j;
    }
    return &(texts_[key] = std::move(tt));
}

SDL_Texture* SdlRasteriser::chunkTexture(TextTex& tt, TextChunk& c) {
    if (c.made) return c.texture;
    // Marked before the work, so a chunk that fails is not attempted again at each drawing.
    c.made = true;
    const auto& lines = tt.layout.lines;
    // Lines are placed within the whole text; taking off the first line's top turns that into a
    // row of this chunk's own surface.
    const float top = lines[c.first].y;
    // Opaque, because drawText() sets the strength on the texture. Segments with a colour of their
    // own drop its alpha in the same way.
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
            // The top of a glyph bitmap lies one ascent above the baseline: a baseline of 130, an
            // ascent of 20 and a chunk starting at 100 put it in row 10. Blending instead of
            // copying lets segments overlap without erasing each other.
            blendOnto(surface, glyphs, int(std::lround(seg.x)), int(std::lround(lines[k].baseline - seg.ascent - top)));
            SDL_FreeSurface(glyphs);
        }
    }
    Tex t = fromSurface(surface, true);
    c.texture = t.texture;
    if (c.texture) {
        // The size is taken from the texture, so that dropping it later subtracts just what is
        // added here.
        c.w = t.w;
        c.h = t.h;
        cachedBytes_ += bytesOf(t.w, t.h);
    }
    return c.texture;
}

namespace {

// Icon names in a text drawn with the icon font become their glyphs.
std::string iconText(Fonts& fonts, const std::string& text) {
    // Works word by word, with spaces and line breaks copied as they are. A word that is no icon
    // name stays as text.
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

// Runs when a drawing ends, as no texture fetched from the caches is in use by then. Sprites are
// not considered.
void SdlRasteriser::evict() {
    // A picture's texture goes once its owner has let the picture go, whatever the budget says.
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
            // With many texts cached, those not used for more than 60 frames go even while the
            // bytes are within the budget, since layouts take memory too.
            if (entry.second.lastUsed >= frame_ - 60) return false;
            dropText(entry.second);
            return true;
        });
    if (cachedBytes_ <= kTextureBudget) return;
    // The frame up to which entries go: the oldest first, until three quarters of the budget remain.
    std::vector<std::pair<long, std::size_t>> ages;
    auto note = [&](long used, std::size_t bytes) {
        // What the current frame used is not a candidate, even if the budget stays exceeded: it is
        // likely to be wanted again in the next frame.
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
        // Going well below the budget keeps this from running again at each frame. With 50 MiB
        // held and 10 MiB last used in frame 3 and 6 MiB in frame 5, the count goes from 50 to 40
        // to 34, which is under 36, so the cutoff is 5.
        if (left <= kTextureBudget / 4 * 3) break;
        left -= std::min(left, bytes);
        cutoff = used;
    }
    if (cutoff < 0) return;
    auto old = [&](auto& entry) {
        // The cutoff is a frame and not an entry, so all that was last used in that frame goes
        // together, which may free a little more than was counted.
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

// ---- A list ------------------------------------------------------------------------------------------

SdlRasteriser::SdlRasteriser(SDL_Renderer* sdl, Fonts& fonts, float scale) : sdl_(sdl), fonts_(fonts), scale_(scale) {}

// The textures belong to sdl_, so the SDL renderer must still exist here.
SdlRasteriser::~SdlRasteriser() {
    dropTextures();
}

// Tells whether anything changed. Shapes and texts are keyed by their own sizes and can stay; only
// the layers are tied to the size of the canvas.
bool SdlRasteriser::setScale(float scale) {
    if (scale == scale_) return false;
    scale_ = scale;
    dropLayers();
    return true;
}

bool SdlRasteriser::begin(bool followTarget) {
    // Counted before anything is drawn, so each texture used from here on is stamped as belonging
    // to this drawing.
    ++frame_;
    // The target has to be set before this call. It is null when drawing goes straight to the
    // window, and groups then have no layer.
    target_ = SDL_GetRenderTarget(sdl_);
    depth_ = 0;
    alphaScale_ = 1;
    // Layers follow the size of the target they sit on.
    if (followTarget && target_ && !layers_.empty() && layers_.front()) {
        // Looking at the first layer is enough, since each is made at the size of the target
        // beneath it. The result tells the caller that the layers were dropped.
        int w = 0, h = 0, lw = 0, lh = 0;
        SDL_QueryTexture(target_, nullptr, nullptr, &w, &h);
        SDL_QueryTexture(layers_.front(), nullptr, nullptr, &lw, &lh);
        if (w != lw || h != lh) {
            dropLayers();
            return true;
        }
    }
    return false;
}

void SdlRasteriser::setTarget(SDL_Texture* target) {
    // The member and SDL's own target must change together: layers and radial fills return to
    // target_ when they are done.
    target_ = target;
    SDL_SetRenderTarget(sdl_, target);
}

void SdlRasteriser::end() {
    // The clip is lifted so that it does not cut what is drawn on this target next.
    SDL_RenderSetClipRect(sdl_, nullptr);
    clipped_ = false;
    evict();
}

void SdlRasteriser::dropLayers() {
    for (SDL_Texture* t : layers_)
        if (t) SDL_DestroyTexture(t);
    layers_.clear();
}

SDL_Texture* SdlRasteriser::layer(std::size_t depth) {
    // Null sends the caller to drawing the group without a layer, as does a texture that could not
    // be made.
    if (depth >= std::size_t(kMaxLayerDepth)) return nullptr;
    if (layers_.size() <= depth) layers_.resize(depth + 1, nullptr);
    if (!layers_[depth]) {
        int w = 0, h = 0;
        // target_ is the layer below at this point, or the real target at depth 0, so the sizes
        // agree all the way up.
        if (SDL_QueryTexture(target_, nullptr, nullptr, &w, &h) != 0) return nullptr;
        layers_[depth] = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    }
    return layers_[depth];
}

namespace {

SDL_Rect sdlRect(const PaintRect& r) {
    return {r.x, r.y, r.w, r.h};
}

}  // namespace

// A group's layer starts as a copy of what lies beneath, its content is drawn on it at full strength, and
// it then blends back over the same pixels: where the content draws nothing the copy blends over itself
// and nothing changes. Commands that miss the clip are passed over; a clip or layer that misses it passes
// over all it holds.
void SdlRasteriser::rasterise(const PaintList& list, const SDL_Rect& area, std::uint32_t from, std::uint32_t upTo) {
    using Op = PaintCommand::Op;
    SDL_Rect clip = area;
    setClip(&clip);
    pushed_.clear();
    const auto& commands = list.commands;
    for (std::size_t i = firstShowing(list, area, from, upTo); i < commands.size(); ++i) {
        const PaintCommand& c = commands[i];
        // The range includes `from` and leaves out `upTo`. Clips are followed even for elements
        // outside it, because elements within it may lie inside them.
        const bool mine = c.element >= from && c.element < upTo;
        switch (c.op) {
        case Op::PushClip: {
            SDL_Rect inner;
            const SDL_Rect r = sdlRect(c.clip().rect);
            if (!SDL_IntersectRect(&r, &clip, &inner)) {
                // The loop's own step then goes past the pop. That is needed, as nothing was
                // pushed for it to take back.
                i = c.clip().end;  // its pop
                break;
            }
            pushed_.push_back({clip});
            clip = inner;
            setClip(&clip);
            break;
        }
        case Op::PushLayer: {
            const PaintLayer& l = c.layer();
            SDL_Rect region;
            const SDL_Rect b = sdlRect(l.bounds);
            if (!mine || !SDL_IntersectRect(&b, &clip, &region)) {
                i = l.end;
                break;
            }
            Pushed p{clip};
            p.layer = true;
            p.region = region;
            p.alpha = l.alpha;
            p.below = target_;
            p.top = target_ ? layer(depth_) : nullptr;
            if (!p.top || SDL_SetRenderTarget(sdl_, p.top) != 0) {
                // No layer: the group draws straight at its alpha.
                p.straight = true;
                // The strength is carried into each command until the pop divides it out again.
                // Overlapping children show through each other in this case, and the clip is left
                // as it was.
                alphaScale_ *= l.alpha;
                pushed_.push_back(p);
                break;
            }
            // The layer may still carry a clip from an earlier use, which would cut the copy
            // below.
            SDL_RenderSetClipRect(sdl_, nullptr);
            // Unblended and at full strength, so the region of the layer equals what lies beneath,
            // alpha included, whatever modulation the texture had before.
            SDL_SetTextureBlendMode(p.below, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(p.below, 255, 255, 255);
            SDL_SetTextureAlphaMod(p.below, 255);
            SDL_RenderCopy(sdl_, p.below, &region, &region);
            target_ = p.top;
            ++depth_;
            pushed_.push_back(p);
            clip = region;
            setClip(&clip);
            break;
        }
        case Op::PopClip:
        case Op::PopLayer: {
            if (pushed_.empty()) break;
            const Pushed p = pushed_.back();
            pushed_.pop_back();
            clip = p.clip;
            if (p.layer && p.straight) {
                alphaScale_ /= p.alpha;
            } else if (p.layer) {
                --depth_;
                target_ = p.below;
                SDL_SetRenderTarget(sdl_, p.below);
                // The outer clip is back before the layer is blended, and the copy is limited to
                // the same region that was filled at the push. At an alpha of 0.5, content of 200
                // over 100 comes out at about 150.
                setClip(&clip);
                SDL_SetTextureBlendMode(p.top, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(p.top, 255, 255, 255);
                SDL_SetTextureAlphaMod(p.top, byte(p.alpha));
                SDL_RenderCopy(sdl_, p.top, &p.region, &p.region);
                break;
            }
            setClip(&clip);
            break;
        }
        default: {
            if (!mine) break;
            const SDL_Rect b = sdlRect(c.bounds);
            if (!SDL_HasIntersection(&b, &clip)) break;
            if (c.op == Op::Panel) {
                drawPanel(c.panel());
            } else if (c.op == Op::Picture) {
                drawPicture(c.picture());
            } else if (c.op == Op::Text) {
                drawText(c.text());
            } else if (c.op == Op::Particles) {
                drawParticles(list, c.particles());
            }
        }
        }
    }
    // A list cut short (never by the builder) leaves no layer as the target.
    while (!pushed_.empty()) {
        const Pushed p = pushed_.back();
        pushed_.pop_back();
        if (p.layer && !p.straight) {
            --depth_;
            target_ = p.below;
            SDL_SetRenderTarget(sdl_, p.below);
        }
    }
    // Multiplying and dividing floats may not lead back to exactly 1, and drawPanel() compares
    // with 1, so it is set outright for the next list.
    alphaScale_ = 1;
}

// What an opaque panel covers whole is not drawn beneath it (a panel over the whole screen hides the screen
// under it): the commands start at the last such panel that is drawn outside every clip and layer.
std::size_t SdlRasteriser::firstShowing(const PaintList& list, const SDL_Rect& area, std::uint32_t from,
                                        std::uint32_t upTo) {
    using Op = PaintCommand::Op;
    // Stays 0 when no panel qualifies, which draws the list from its start.
    std::size_t first = 0;
    int depth = 0;
    const auto& commands = list.commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const PaintCommand& c = commands[i];
        if (c.op == Op::PushClip || c.op == Op::PushLayer) {
            ++depth;
        } else if (c.op == Op::PopClip || c.op == Op::PopLayer) {
            --depth;
        } else if (c.op == Op::Panel && depth == 0 && c.element >= from && c.element < upTo) {
            const PaintPanel& p = c.panel();
            // The strength is judged as the byte that will be drawn, so 0.999 counts as opaque:
            // 254.7 + 0.5 is cut to 255.
            if (!p.filled || p.fillMethod != FillMethod::None || byte(p.color.a * p.alpha) != 255) continue;
            // A rounded panel covers whole at least the band between its corners, from its top to its bottom.
            SDL_Rect inner = sdlRect(p.rect);
            const int r = std::max(0, std::min({p.radius, inner.w / 2, inner.h / 2}));
            // A panel 1080 wide with radius 40 counts as covering x from 40 to 1040 over its full
            // height; an area reaching into the outer 40 pixels is not taken as covered.
            inner = {inner.x + r, inner.y, inner.w - 2 * r, inner.h};
            SDL_Rect both;
            // The overlap equals the area just when the area lies wholly inside the panel. Later
            // panels overwrite the result, so the last one wins.
            if (SDL_IntersectRect(&inner, &area, &both) && SDL_RectEquals(&both, &area)) first = i;
        }
    }
    return first;
}

void SdlRasteriser::drawPanel(const PaintPanel& p) {
    const SDL_Rect r = sdlRect(p.rect);
    const float alpha = p.alpha * alphaScale_;
    // The order matters: the fill lies over the shadow and the border over the edge of the fill.
    if (p.shadow) drawShadow(r, p.radius, p.shadowAlpha * alphaScale_, p.shadowCovered);
    if (p.filled) {
        if (alphaScale_ == 1) {
            fillPanel(p, r, p.radius);
        } else {
            // The list is const and may be drawn again for another area, so the faded strength
            // goes into a copy.
            PaintPanel faded = p;
            faded.alpha = alpha;
            fillPanel(faded, r, p.radius);
        }
    }
    if (p.borderWidth > 0) strokeRounded(r, p.radius, p.borderWidth, p.borderColor, alpha);
}

void SdlRasteriser::drawPicture(const PaintPicture& p) {
    const Tex* t = p.source == PaintPicture::Source::Raw    ? picture(p.picture)
                   : p.source == PaintPicture::Source::Icon ? icon(p.name, p.iconPixels)
                                                            : sprite(p.name);
    if (!t) return;
    float x = p.x, y = p.y, w = p.w, h = p.h;
    if (p.preserveAspect && t->w > 0 && t->h > 0) {
        // The smaller ratio makes the whole image fit, and the rest is shared evenly: a 200 x 100
        // image in a 300 x 300 box gets k = 1.5, is drawn at 300 x 150 and moves down by 75.
        const float k = std::min(w / float(t->w), h / float(t->h));
        const float fw = float(t->w) * k, fh = float(t->h) * k;
        x += (w - fw) / 2;
        y += (h - fh) / 2;
        w = fw;
        h = fh;
    }
    drawImage(*t, x, y, w, h, p.color, p.alpha * alphaScale_, p.fillMethod, p.fillAmount);
}

std::string SdlRasteriser::shownText(const std::string& text, FontFamily family) {
    return family == FontFamily::Icons ? iconText(fonts_, text) : text;
}

// Expects text that has been through shownText(). With the same style and colour it finds the
// entry drawText() uses, so measuring costs no second layout. The pointer lasts only as long as
// that entry is cached.
const TextLayout* SdlRasteriser::textLayout(const std::string& shown, const TextStyle& style, const Color& color) {
    if (shown.empty() || !fonts_.usable()) return nullptr;
    return &text(shown, style, color)->layout;
}

void SdlRasteriser::drawText(const PaintText& t) {
    if (!fonts_.usable()) return;
    const TextStyle& st = t.style;
    const std::string shown = shownText(t.text, st.family);
    const float alpha = t.alpha * alphaScale_;
    // Empty text has no entry; a focused field still goes on to place and draw its caret.
    TextTex* tt = shown.empty() ? nullptr : text(shown, st, t.color);

    const float kx = t.kx, ky = t.ky;
    const float ix = t.x, iy = t.y, iw = t.w, ih = t.h;
    const float bw = (tt ? tt->layout.width : 0) * kx, bh = (tt ? tt->layout.height : 0) * ky;
    // An alignment of 0 is the start, 0.5 the middle and 1 the end: text 100 wide in a box of 300
    // at 0.5 begins 100 in. Text larger than the box gives a negative offset.
    float bx = ix + (iw - bw) * t.alignX, by = iy + (ih - bh) * t.alignY;

    Fonts::CaretSpot spot;
    if (t.focused) {
        if (t.placeholder || !tt) {
            // There is no typed text to measure, so an empty layout supplies the caret's height
            // for this style. It stands at the start of the placeholder or, with nothing shown at
            // all, where the alignment would put the text.
            spot = fonts_.caret(TextLayout{}, "", 0, st);
            spot.x = 0;
            if (!tt) {
                by = iy + (ih - spot.height * ky) * t.alignY;
                bx = ix + iw * t.alignX;
            }
        } else {
            spot = fonts_.caret(tt->layout, shown, t.caret, st);
        }
        // A field keeps its caret in view: long single lines slide left, tall texts slide up.
        if (!t.placeholder && bw > iw && !st.wrap) bx = ix + std::clamp(iw - spot.x * kx - t.caretMargin, iw - bw, 0.f);
        // The shift brings the caret's lower end to the bottom of the field and no further than
        // the text reaches: with ih = 100, bh = 300 and the caret ending at 180 it is -80, within
        // the limits of -200 and 0.
        if (!t.placeholder && bh > ih && t.multiline) by = iy + std::clamp(ih - (spot.y + spot.height) * ky, ih - bh, 0.f);
    }
    // Unscaled text is moved to whole pixels, since linear sampling would blur it in between.
    // Scaled text keeps its fraction, so that it moves smoothly.
    if (kx == 1 && ky == 1) {
        bx = std::round(bx);
        by = std::round(by);
    }

    // The selection: a band behind the selected characters, one per line they cover.
    if (t.focused && tt && !t.placeholder && t.selected) {
        const auto a = fonts_.caret(tt->layout, shown, t.selectionFrom, st);
        const auto b = fonts_.caret(tt->layout, shown, t.selectionTo, st);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, 63, 78, 140, byte(0.28f * alpha));
        auto band = [&](float x0, float x1, float top, float height) {
            const SDL_FRect r{bx + x0 * kx, by + top * ky, std::max(0.f, x1 - x0) * kx, height * ky};
            SDL_RenderFillRectF(sdl_, &r);
        };
        // Two spots at the same height are on one line.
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
            // Rounded outwards by a pixel, so a chunk that only just touches the clip is not lost.
            // The test comes before chunkTexture(), so parts of a long text that have not shown
            // cost no texture.
            const SDL_Rect test{int(dst.x), int(dst.y), int(dst.w) + 1, int(dst.h) + 1};
            if (clipped_ && !SDL_HasIntersection(&test, &clip_)) continue;
            SDL_Texture* texture = chunkTexture(*tt, c);
            if (!texture) continue;
            SDL_SetTextureAlphaMod(texture, byte(t.color.a * alpha));
            SDL_RenderCopyF(sdl_, texture, nullptr, &dst);
        }
    }
    if (t.focused && t.caretVisible) {
        const float cw = t.caretWidth;
        // Centred on the gap between two characters, with 12% of the line height left free above
        // and, as 0.12 + 0.76 = 0.88, the same below.
        const SDL_FRect caret{bx + spot.x * kx - cw / 2, by + (spot.y + spot.height * 0.12f) * ky, cw,
                              spot.height * 0.76f * ky};
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, byte(t.caretColor.r), byte(t.caretColor.g), byte(t.caretColor.b),
                               byte(t.caretColor.a * alpha));
        SDL_RenderFillRectF(sdl_, &caret);
    }
}

// Each piece is one small shape texture, tinted, turned and scaled; pieces outside the clip are skipped.
void SdlRasteriser::drawParticles(const PaintList& list, const PaintParticles& pieces) {
    // Both textures are 32 x 32: a radius of 16 is small enough to be made exactly.
    const Tex* piece = pieces.circles ? circle(16) : roundRect(32, 32, 5);
    if (!piece || !piece->texture) return;
    for (std::size_t i = pieces.first; i < pieces.first + pieces.count && i < list.particles.size(); ++i) {
        const PaintParticle& p = list.particles[i];
        const float cx = p.cx, cy = p.cy, w = p.w, h = p.h;
        const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        // The larger side bounds the piece at any turn, as half its diagonal is at most about 0.71
        // of that side.
        const float reach = std::max(w, h);
        if (clipped_ && (cx + reach < float(clip_.x) || cy + reach < float(clip_.y) ||
                         cx - reach > float(clip_.x + clip_.w) || cy - reach > float(clip_.y + clip_.h)))
            continue;
        SDL_SetTextureColorMod(piece->texture, byte(p.color.r), byte(p.color.g), byte(p.color.b));
        SDL_SetTextureAlphaMod(piece->texture, byte(p.alpha * alphaScale_));
        // The angle is in degrees, clockwise, and a null centre turns the piece about its own
        // middle.
        SDL_RenderCopyExF(sdl_, piece->texture, nullptr, &dst, double(p.angle), nullptr, SDL_FLIP_NONE);
    }
}

}  // namespace quorane::backend
