#pragma once
// What a frame draws, as a flat list of commands in output pixels: the laid-out element tree turned into
// panels (rounded rectangles with their fill, border and soft shadow), pictures, text runs, particles, and
// the clips of scroll containers and the layers of groups drawn at an alpha, in drawing order. A backend
// only rasterises a list; it never walks the tree.
//
// Text: the list carries each text as its element shows it (the text or placeholder, its style, colour,
// box and alignment, and for the field being edited the caret and selection). Breaking it into lines and
// placing the glyphs is the rasteriser's: both follow the advances of the fonts it draws with, which only
// it has (the layout pass asks the backend for text heights through its `TextMeasurer` for the same
// reason), and a browser's canvas measures and draws text itself.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "runtime/ui.h"

namespace quorane {

// The text field being edited, as the window sees it.
struct PaintOptions {
    const Element* focused = nullptr;  // the text field being edited
    std::size_t caret = 0;             // byte offset of the caret in its text
    bool caretVisible = false;         // the blink phase
    std::size_t selectionFrom = 0, selectionTo = 0;  // the selected bytes of the focused field, if any
    friend bool operator==(const PaintOptions&, const PaintOptions&) = default;
};

// A rectangle in output pixels.
struct PaintRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const PaintRect&, const PaintRect&) = default;
};
bool intersect(const PaintRect& a, const PaintRect& b, PaintRect& out);  // false (and out empty) when apart
bool meets(const PaintRect& a, const PaintRect& b);
PaintRect unite(const PaintRect& a, const PaintRect& b);  // the bounds of both (an empty one adds nothing)

// The mapping from canvas pixels to output pixels: a scale and a shift on each axis.
struct PaintTransform {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    float x(float v) const { return sx * v + tx; }
    float y(float v) const { return sy * v + ty; }
    // The output pixels a canvas rectangle covers, its edges rounded to the nearest pixel.
    PaintRect pixels(const Rect& r) const;
    // The transform of an element's subtree: its scale applies about its centre.
    PaintTransform scaledFor(const Element& e) const;
};

// The soft shadow of a panel, in canvas pixels: how far it blurs and how far it falls below.
inline constexpr float kShadowBlur = 16;
inline constexpr float kShadowDrop = 7;
inline constexpr float kShadowAlpha = 0.30f;
// How far beyond its extent an element may draw (soft shadows, a text a little over its box), in canvas
// pixels; subtrees farther than this from the area drawn are skipped.
inline constexpr float kInkMargin = 2 * kShadowBlur + kShadowDrop + 8;
// How deep groups drawn on layers nest; a group deeper than this is drawn straight at its alpha.
inline constexpr int kMaxLayerDepth = 4;

// The shadow's blur and drop in output pixels at a scale.
int shadowBlur(float scale);
int shadowDrop(float scale);
// The pixels a panel's shadow covers.
PaintRect shadowBounds(const PaintRect& panel, float scale);

enum class FontFamily { Sans, Serif, Icons };
FontFamily familyOf(const std::string& font);  // "serif", "icons", anything else: sans

struct TextStyle {
    FontFamily family = FontFamily::Sans;
    bool bold = false, italic = false;
    float size = 40;  // pixels
    bool wrap = true;
    float width = 0;  // wrap width in pixels
    HAlign align = HAlign::Left;
    bool rich = true;
    float scale = 1;  // output pixels per canvas pixel (rich sizes are in canvas pixels)
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The text an element shows: its placeholder while it is an empty field.
const std::string& shownText(const Element& e);
// The style a text element's lines are measured in at a width (canvas pixels, padding included), as the
// layout asks a backend's text measurer.
TextStyle measuredStyle(const Element& e, float width);

// A rounded rectangle: its shadow, then its fill (whole, or the part a fill method leaves), then its
// border, each only when asked for.
struct PaintPanel {
    PaintRect rect;
    int radius = 0;
    float alpha = 1;
    bool filled = false;
    Color color;
    FillMethod fillMethod = FillMethod::None;  // None: the whole rectangle
    float fillAmount = 1;
    bool shadow = false;
    float shadowAlpha = 0;
    bool shadowCovered = false;  // an opaque fill lies over it: only what falls below the panel shows
    int borderWidth = 0;
    Color borderColor;
    friend bool operator==(const PaintPanel&, const PaintPanel&) = default;
};

// A picture over a rectangle, tinted and cut by a fill: a sprite by resource name, an icon by name and
// pixel size, or a raw picture.
struct PaintPicture {
    enum class Source { Sprite, Icon, Raw } source = Source::Sprite;
    std::string name;  // the resource name, or the icon's name
    int iconPixels = 0;
    platform::PictureHandle picture;
    float x = 0, y = 0, w = 0, h = 0;
    bool preserveAspect = true;  // fitted within the rectangle, centred
    Color color;
    float alpha = 1;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    friend bool operator==(const PaintPicture&, const PaintPicture&) = default;
};

// A text block placed in its box: the rasteriser lays it out in lines with `style` and places the block by
// the alignment factors (0 left or top, 0.5 centre, 1 right or bottom). For the field being edited it also
// draws the selection behind the text and the caret, keeping the caret in view.
struct PaintText {
    std::string text;  // what shows: the text, or a field's placeholder
    TextStyle style;
    Color color;
    float alpha = 1;
    float x = 0, y = 0, w = 0, h = 0;  // the box within the padding
    float kx = 1, ky = 1;              // how far the drawn scale stretches the laid-out block
    float alignX = 0, alignY = 0;
    bool placeholder = false;
    bool multiline = false;
    bool focused = false;
    std::size_t caret = 0;  // byte offset, within the text
    bool caretVisible = false;
    float caretWidth = 2;
    float caretMargin = 6;  // room kept right of a caret at the end of a line that slid left
    Color caretColor;
    bool selected = false;
    std::size_t selectionFrom = 0, selectionTo = 0;  // within the text
    friend bool operator==(const PaintText&, const PaintText&) = default;
};

// One piece of a particle effect: a small shape, tinted, turned and placed by its centre.
struct PaintParticle {
    float cx = 0, cy = 0, w = 0, h = 0;
    float angle = 0;  // degrees
    Color color;      // its own colour; `alpha` is what it shows at
    float alpha = 1;
    friend bool operator==(const PaintParticle&, const PaintParticle&) = default;
};

struct PaintParticles {
    bool circles = false;  // discs, else small rounded squares
    std::size_t first = 0, count = 0;  // its pieces in PaintList::particles
};

// The content up to `end` (the matching pop) is drawn within the rectangle, narrowed by the clip around.
struct PaintClip {
    PaintRect rect;
    std::size_t end = 0;
};

// The content up to `end` is composed on a layer over `bounds` (what the group may touch) and then
// blends in at `alpha`, so that overlapping children do not show through each other.
struct PaintLayer {
    PaintRect bounds;
    float alpha = 1;
    std::size_t end = 0;
};

struct PaintPop {};

struct PaintCommand {
    enum class Op : std::uint8_t { Panel, Picture, Text, Particles, PushClip, PopClip, PushLayer, PopLayer };
    Op op = Op::Panel;
    std::uint32_t element = 0;  // the element it comes from, by its place in drawing order
    PaintRect bounds;           // the pixels it may touch (a generous guess for texts)
    std::variant<PaintPanel, PaintPicture, PaintText, PaintParticles, PaintClip, PaintLayer, PaintPop> data;
    const PaintPanel& panel() const { return std::get<PaintPanel>(data); }
    const PaintPicture& picture() const { return std::get<PaintPicture>(data); }
    const PaintText& text() const { return std::get<PaintText>(data); }
    const PaintParticles& particles() const { return std::get<PaintParticles>(data); }
    const PaintClip& clip() const { return std::get<PaintClip>(data); }
    const PaintLayer& layer() const { return std::get<PaintLayer>(data); }
};

struct PaintList {
    float scale = 1;   // output pixels per canvas pixel
    PaintRect canvas;  // the whole canvas in output pixels
    std::vector<PaintCommand> commands;
    std::vector<PaintParticle> particles;
    // The elements in drawing order (those in view that show at all), each with its first command: an
    // element's commands, and then its descendants', follow from there.
    struct Entry {
        const Element* element = nullptr;
        std::size_t firstCommand = 0;
    };
    std::vector<Entry> elements;
    void clear();
};

struct PaintSettings {
    float scale = 1;
    // How deep groups may nest on layers (0 where the target takes no layers: groups draw straight).
    int layerDepth = kMaxLayerDepth;
};

// Turns the laid-out tree into `out` (its storage is reused).
void buildPaintList(const Element& root, const PaintOptions& options, const PaintSettings& settings, PaintList& out);

}  // namespace quorane
