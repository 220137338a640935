#pragma once
// Rasterises a paint list through an SDL_Renderer (software or OpenGL): rounded panels from disc and ring
// textures, soft shadows from a blurred box cut in nine, pictures tinted and cut by fills, text laid out
// in lines with the desktop's fonts, particles, clips, and groups composed on layers. It keeps the
// textures all of these are made from, within a budget.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "backends/desktop/fonts.h"
#include "runtime/paint_list.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace quorane::platform {
class Resources;
}

namespace quorane::backend {

class SdlRasteriser {
public:
    // `scale`: output pixels per canvas pixel.
    SdlRasteriser(SDL_Renderer* sdl, Fonts& fonts, float scale);
    ~SdlRasteriser();
    SdlRasteriser(const SdlRasteriser&) = delete;
    SdlRasteriser& operator=(const SdlRasteriser&) = delete;

    // Where sprites ("img/flag_br") are found. Changing it forgets the sprites loaded so far.
    void setResources(const platform::Resources* resources);
    // Output pixels per canvas pixel from now on; false when it was already so.
    bool setScale(float scale);
    float scale() const { return scale_; }

    // Starts a drawing on the current render target (a texture, or none for the window itself). With
    // `followTarget`, layers made for a target of another size go; tells whether they went.
    bool begin(bool followTarget);
    // Draws on another target from now on (a kept picture), or back on the one drawing started with.
    void setTarget(SDL_Texture* target);
    SDL_Texture* target() const { return target_; }
    // Draws the commands of the elements in [from, upTo) of drawing order that touch `clip` (output
    // pixels), clipped to it. The clip is set on the renderer first and left unset after.
    void rasterise(const PaintList& list, const SDL_Rect& clip, std::uint32_t from = 0,
                   std::uint32_t upTo = std::numeric_limits<std::uint32_t>::max());
    // Ends a drawing: textures unused for a while go when there are too many.
    void end();

    void setClip(const SDL_Rect* clip);
    // Forgets every texture (the device lost them, or the renderer is about to go); `layers`: the layers only.
    void dropTextures();
    void dropLayers();

    // A text as the rasteriser lays it out (cached with its textures); null when no font can draw it.
    const TextLayout* textLayout(const std::string& text, const TextStyle& style, const Color& color);
    // What a text shows in its family (icon names become their glyphs in the icon font).
    std::string shownText(const std::string& text, FontFamily family);

    std::size_t cachedTextureBytes() const { return cachedBytes_; }
    std::size_t cachedTextTextures() const { return texts_.size(); }
    // Sprite names that named no picture, and icon names the icon font lacks.
    const std::set<std::string>& missingSprites() const { return missing_; }

private:
    // Where drawing `list` in `area` starts: past what an opaque panel covers whole.
    static std::size_t firstShowing(const PaintList& list, const SDL_Rect& area, std::uint32_t from,
                                    std::uint32_t upTo);
    struct Tex {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long used = 0;  // the frame that last drew it
    };
    struct TextChunk {
        SDL_Texture* texture = nullptr;
        bool made = false;
        std::size_t first = 0, last = 0;  // its lines
        int y = 0, w = 0, h = 0;
    };
    struct TextTex {
        std::vector<TextChunk> chunks;
        TextLayout layout;
        TextStyle style;
        Color color;
        long lastUsed = 0;
    };
    struct PictureTex {
        std::weak_ptr<const platform::Picture> picture;
        Tex tex;
    };
    // A clip or layer pushed while rasterising, with what to go back to.
    struct Pushed {
        SDL_Rect clip{};
        SDL_Texture* below = nullptr;  // a layer: the target it blends back onto
        SDL_Texture* top = nullptr;
        SDL_Rect region{};
        float alpha = 1;
        bool layer = false, straight = false;  // straight: no layer could be had, drawn at its alpha
    };

    void drawPanel(const PaintPanel& p);
    void drawPicture(const PaintPicture& p);
    void drawText(const PaintText& t);
    void drawParticles(const PaintList& list, const PaintParticles& p);
    void drawShadow(const SDL_Rect& r, int radius, float alpha, bool covered);
    void fillRounded(const SDL_Rect& r, int radius, const Color& c, float alpha);
    void strokeRounded(const SDL_Rect& r, int radius, int width, const Color& c, float alpha);
    void fillPanel(const PaintPanel& p, const SDL_Rect& r, int radius);
    void drawImage(const Tex& t, float x, float y, float w, float h, const Color& c, float alpha, FillMethod method,
                   float fill);
    SDL_Texture* layer(std::size_t depth);
    SDL_Texture* scratchTexture(int w, int h);

    const Tex* circle(int radius);
    const Tex* ring(int radius, int width);
    const Tex* shadow(int radius, int blur);
    const Tex* roundRect(int w, int h, int radius);
    const Tex* sprite(const std::string& name);
    const Tex* icon(const std::string& name, int px);
    const Tex* picture(const platform::PictureHandle& p);
    TextTex* text(const std::string& shown, const TextStyle& style, const Color& color);
    SDL_Texture* chunkTexture(TextTex& text, TextChunk& chunk);
    Tex fromSurface(SDL_Surface* s, bool linear);
    const Tex* keep(Tex& t);     // counts a cached texture against the budget
    void release(const Tex& t);  // destroys it, uncounted (the entry then goes)
    void evict();

    SDL_Renderer* sdl_;
    Fonts& fonts_;
    float scale_;
    const platform::Resources* resources_ = nullptr;
    long frame_ = 0;
    std::map<std::tuple<int, int, int>, Tex> shapes_;
    std::map<std::tuple<int, int, int>, Tex> roundRects_;
    std::map<std::string, Tex> sprites_;
    std::map<std::pair<std::string, int>, Tex> icons_;
    std::map<const platform::Picture*, PictureTex> pictures_;
    std::unordered_map<std::string, TextTex> texts_;
    std::set<std::string> missing_;
    std::size_t cachedBytes_ = 0;  // shapes, icons and texts
    SDL_Texture* target_ = nullptr;     // what is being drawn on: the canvas texture or a layer
    std::vector<SDL_Texture*> layers_;  // one per nesting depth of groups
    std::size_t depth_ = 0;
    float alphaScale_ = 1;  // groups that could have no layer, drawn straight
    std::vector<Pushed> pushed_;
    Tex scratch_;  // where radial fills are cut
    SDL_Rect clip_{};
    bool clipped_ = false;
};

}  // namespace quorane::backend
