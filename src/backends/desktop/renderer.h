#pragma once
// The desktop renderer: draws an element tree onto the 1080 x 1920 canvas through an SDL_Renderer (the
// window's canvas texture, or a software renderer on a surface for screenshots). Each drawing turns the tree
// into a paint list (runtime/paint_list.h) that the SDL rasteriser draws, whole or within the areas that
// changed.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "backends/desktop/fonts.h"
#include "backends/desktop/sdl_rasteriser.h"
#include "platform/result.h"
#include "runtime/paint_list.h"
#include "runtime/ui.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace quorane::platform {
class Resources;
}

namespace quorane::backend {

using DrawOptions = PaintOptions;

class Renderer {
public:
    // `scale`: output pixels per canvas pixel (1 for the canvas texture and for screenshots).
    Renderer(SDL_Renderer* sdl, Fonts& fonts, float scale = 1);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Where sprites ("img/flag_br") are found. Changing it forgets the sprites loaded so far.
    void setResources(const platform::Resources* resources);

    // Clears the current render target and draws the tree on it. When the target is a texture, an element
    // with children and an alpha below 1 is drawn as a group: its subtree is composed opaque on a layer that
    // then blends in at that alpha, so overlapping children do not show through each other.
    void draw(const Element& root, const DrawOptions& options = {});
    // Draws the tree over what the target already shows (an overlay), without clearing it first.
    void drawOver(const Element& root);

    // Drawing only what changed: the areas of the target (output pixels) whose picture changed since the
    // last call (everything the first time, or after forgetDrawn()), few and merged; then the tree drawn
    // within those areas only, over what the target kept from before (starting, while an animation goes
    // on over still elements, from a kept picture of those: see Backdrop). A change of place below a
    // whole pixel, or of strength or colour below a channel's step, is no change yet.
    std::vector<SDL_Rect> changedAreas(const Element& root, const DrawOptions& options = {});
    void drawAreas(const Element& root, const std::vector<SDL_Rect>& areas, const DrawOptions& options = {});
    void forgetDrawn();
    // How many areas changedAreas() gives at most (each costs a pass over the tree and, on a GPU path,
    // a round of draw calls).
    void setAreaLimit(std::size_t n) { areaLimit_ = n; }

    // Output pixels per canvas pixel from now on (the window's canvas follows the window's size).
    void setScale(float scale);
    float scale() const { return scale_; }
    std::size_t cachedTextureBytes() const { return raster_.cachedTextureBytes(); }

    // Forgets every texture (the device lost them, or the renderer is about to go).
    void dropTextures();

    // Sprite names that named no picture, and icon names the icon font lacks.
    const std::set<std::string>& missingSprites() const { return raster_.missingSprites(); }
    std::size_t cachedTextTextures() const { return raster_.cachedTextTextures(); }
    // The list the last drawing rasterised.
    const PaintList& paintList() const { return list_; }
    // Whether the last drawAreas() drew over the kept picture of the still elements (see Backdrop).
    bool drewOverBackdrop() const { return drewOver_; }

private:
    struct Xf;
    struct Drawn {
        int serial = 0;
        std::uint64_t digest = 0;
        SDL_Rect bounds{};
        long pass = 0;
        int order = 0, last = 0;  // its place in drawing order, and that of its last descendant noted
    };
    // The still picture under what moves: the whole target as the elements before the first one that
    // changes draw it (in drawing order, never splitting a group). While those elements stay as they were,
    // a changed area starts as a copy of it and only the elements from that place on are drawn over it.
    struct Backdrop {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int split = -1;          // the elements before this place are in it (-1: it holds nothing)
        std::uint64_t hash = 0;  // what those elements were
        long made = 0;           // the pass it was made in
    };
    void paint(const Element& root, const DrawOptions& options, bool clear);
    void build(const Element& root, const DrawOptions& options);
    void dropLayers();
    SDL_Rect ownBounds(const Element& e, const Xf& xf);
    void noteElement(const Element& e, const Xf& parent, float alpha, const SDL_Rect& clip,
                     std::vector<SDL_Rect>& changed);
    void planBackdrop(const std::vector<SDL_Rect>& areas);
    static std::uint8_t drawCost(const Element& e, float alpha);
    void makeBackdrop();
    void dropBackdrop();
    static void addParticleBounds(const Element& e, const Xf& xf, SDL_Rect& r);

    SDL_Renderer* sdl_;
    Fonts& fonts_;
    float scale_;
    SdlRasteriser raster_;
    PaintList list_;
    DrawOptions options_;
    std::unordered_map<const Element*, Drawn> drawn_;  // what each element drew at the last changedAreas()
    long pass_ = 0;
    std::size_t areaLimit_ = 24;
    Backdrop backdrop_;
    // What the last changedAreas() found in drawing order: elements noted, a running digest of them, the
    // outermost group being noted, the place (and the digest up to it) of the first change, and whether the
    // backdrop still shows the elements before its place.
    int visits_ = 0;
    std::uint64_t rolling_ = 0;
    int groupTop_ = -1;
    std::uint64_t groupTopHash_ = 0;
    int split_ = -1, lastSplit_ = -1;
    std::uint64_t splitHash_ = 0, lastSplitHash_ = 0;
    std::uint64_t hashAtBackdrop_ = 0;
    bool backdropSeen_ = false, backdropValid_ = false, useBackdrop_ = false;
    struct Visit {
        SDL_Rect bounds;    // what it draws, within its clip
        std::uint8_t cost;  // see drawCost()
    };
    std::vector<Visit> visited_;  // the elements noted, in drawing order
    int planned_ = -1;  // a backdrop to make up to this place before the areas are drawn
    std::uint64_t plannedHash_ = 0;
    bool drewOver_ = false;
};

// What a fingerprint found of the children out of view of each long list, kept from one fingerprint to the
// next: while the layout pass reports none of them moved, shown, hidden or scaled (the parent's
// `childStamp`), they are not looked at again, and an idle frame costs the rows on screen only.
class FingerprintCache {
public:
    void clear() { entries.clear(); }
    std::size_t lists() const { return entries.size(); }

    struct List {
        std::uint64_t stamp = 0;
        int serial = 0;
        std::size_t count = 0;
        float view[8] = {};               // the scale, offset and clip it was seen through
        std::size_t first = 0, last = 0;  // the children that may show lie between these (inclusive)
        std::uint64_t outside = 0;        // what the children before `first` and after `last` add
        long seen = 0;
    };
    std::unordered_map<const Element*, List> entries;
    long pass = 0;
};

// A digest of everything the renderer would draw from this tree: when it has not changed, neither has the
// picture, and an idle window need not draw again. With a cache, taken right after a layout pass (as the
// frame loop does), the children of long lists out of view are read only when the layout moved or changed
// one of them; the digest is the same with or without it.
std::uint64_t drawFingerprint(const Element& root, const DrawOptions& options = {}, FingerprintCache* cache = nullptr);

// SDL, SDL_ttf and SDL_image, set up once for the process. With `offscreen`, and when no video driver is
// up yet, SDL's offscreen video driver is used so that nothing needs a display.
Result<void> initSdl(bool offscreen);

// A software renderer drawing on a 1080 x 1920 canvas texture, read back into a surface: screenshots and
// benchmarks.
class OffscreenCanvas {
public:
    static Result<std::unique_ptr<OffscreenCanvas>> create();
    ~OffscreenCanvas();
    Renderer& renderer() { return *renderer_; }
    Fonts& fonts() { return *fonts_; }
    // Draws the tree and reads the canvas back into surface().
    void draw(const Element& root, const DrawOptions& options = {});
    // Draws again only what changed since the last drawing (as the window does), and reads it back.
    void drawChanged(const Element& root, const DrawOptions& options = {});
    SDL_Surface* surface() const { return image_; }
    Result<void> savePng(const std::string& path) const;

private:
    OffscreenCanvas() = default;
    SDL_Surface* surface_ = nullptr;  // what the software renderer presents to (never shown)
    SDL_Surface* image_ = nullptr;    // the canvas read back after a draw
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* canvas_ = nullptr;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace quorane::backend
