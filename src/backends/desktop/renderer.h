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
    // last call (everything after forgetDrawn()), few and merged, found by following the elements' marks
    // (what each covered before, joined with what it covers now; the marks are cleared); then the tree
    // drawn within those areas only, over what the target kept from before (starting, while an animation
    // goes on over still elements, from a kept picture of those: see Backdrop). The setters leave a change
    // of place below a whole pixel, or of strength or colour below a channel's step, unmarked.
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
    using Xf = PaintTransform;
    // The still picture under what moves: the whole target as the elements before the first one that
    // changes draw it (in drawing order, never splitting a group). While those elements stay as they were,
    // a changed area starts as a copy of it and only the elements from that place on are drawn over it.
    struct Backdrop {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::vector<const Element*> chain;  // from the root to the first element not in it (empty: none)
        std::vector<std::size_t> index;     // where each of those lies among its parent's children
        long made = 0;                      // the pass it was made in
    };
    enum class Place { Before, Ancestor, From };
    static constexpr std::uint32_t kNowhere = ~std::uint32_t(0);
    void paint(const Element& root, const DrawOptions& options, bool clear);
    void build(const Element& root, const DrawOptions& options);
    void dropLayers();
    SDL_Rect ownBounds(const Element& e, const Xf& xf);
    SDL_Rect noteMarked(const Element& e, const Xf& parent, float alpha, const SDL_Rect& clip, bool forced,
                        Place place, std::vector<SDL_Rect>& changed);
    Place placeOf(const Element& e) const;
    std::uint32_t orderOf(const Element* e) const;
    void planBackdrop(const Element& root, const std::vector<SDL_Rect>& areas);
    bool worthBackdrop(const Element& root, const Element* upTo, const std::vector<SDL_Rect>& areas) const;
    static std::uint8_t drawCost(const Element& e, float alpha);
    void makeBackdrop();
    void dropBackdrop();
    static void addParticleBounds(const Element& e, const Xf& xf, SDL_Rect& r);

    SDL_Renderer* sdl_;
    float scale_;
    SdlRasteriser raster_;
    PaintList list_;
    long pass_ = 0;
    std::size_t areaLimit_ = 24;
    bool forget_ = true;    // the next changedAreas() takes the whole tree as changed
    DrawOptions noted_;     // the options of the last changedAreas()
    const Element* lastRoot_ = nullptr;  // and its tree
    SDL_Rect focusArea_{};  // what the field being edited covered then
    Backdrop backdrop_;
    // What the last changedAreas() found: the first element that changed in drawing order, and whether the
    // backdrop still holds what lies before its place; the first change of the pass before; a backdrop to
    // make at this place before the areas are drawn.
    const Element* firstChange_ = nullptr;
    const Element* lastChange_ = nullptr;
    int lastChangeSerial_ = 0;
    bool backdropValid_ = false, useBackdrop_ = false;
    const Element* planned_ = nullptr;
    bool drewOver_ = false;
};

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
