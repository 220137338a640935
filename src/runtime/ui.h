#pragma once
// The user-interface element tree. An element is one object of a scene: it has a name, tags, an active
// flag, children, and whatever it shows (a panel colour, a sprite or picture, a text, a fill, a bar value,
// an input field). Behaviours (controllers and other components), an animator and an audio player may be
// attached to it. A parent owns its children.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pictures.h"

namespace quorane {

class Animator;
class Behaviour;
class ParticleEmitter;
class RowList;
namespace platform {
class AudioPlayer;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    static Color parse(const std::string& text, bool* ok = nullptr);  // "#rrggbb", "#rrggbbaa", "r,g,b[,a]"
};

struct Vec2 {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class Layout { None, Column, Row, Grid };

// A value passed to an operation: a number, a bool, a string or an element.
struct Element;
struct Arg {
    enum class Kind { None, Number, Bool, String, Element } kind = Kind::None;
    double number = 0;
    bool boolean = false;
    std::string string;
    Element* element = nullptr;
    static Arg num(double v) { Arg a; a.kind = Kind::Number; a.number = v; return a; }
    static Arg flag(bool v) { Arg a; a.kind = Kind::Bool; a.boolean = v; return a; }
    static Arg str(std::string v) { Arg a; a.kind = Kind::String; a.string = std::move(v); return a; }
    static Arg elem(Element* e) { Arg a; a.kind = Kind::Element; a.element = e; return a; }
    friend bool operator==(const Arg&, const Arg&) = default;
};

// What a control does when tapped or changed: an operation of a behaviour, found by name at load time.
struct Binding {
    std::string op;           // operation name
    std::string target;       // class of the behaviour that owns it; empty: the scene's controller
    std::vector<Arg> args;    // fixed arguments; an element argument "@self" passes the control itself
    bool passSelf = false;
    bool empty() const { return op.empty(); }
    friend bool operator==(const Binding&, const Binding&) = default;
};

// Settings that few elements have, kept out of line so that the many plain elements of a long list stay
// small: reading gives the defaults when none were set; `edit()` makes them on first write.
template <typename T>
class Rare {
public:
    Rare() = default;
    Rare(const Rare& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Rare& operator=(const Rare& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    const T* operator->() const { return p_ ? p_.get() : &defaults(); }
    const T& operator*() const { return p_ ? *p_ : defaults(); }
    T& edit() {
        if (!p_) p_ = std::make_unique<T>();
        return *p_;
    }
    bool set() const { return p_ != nullptr; }

private:
    static const T& defaults() {
        static const T d;
        return d;
    }
    std::unique_ptr<T> p_;
};


// What a change of a property touches, and so what it marks (flags).
struct Change {
    enum : std::uint8_t {
        None = 0,     // neither laid out nor drawn (tags, bound operations)
        Paint = 1,    // the element's own pixels
        Subtree = 2,  // the pixels of the element and of everything it holds (strength, scale, shown)
        Layout = 4,   // where it or its children lie: laid out again (what then moves is drawn again)
        Measure = 8,  // laid out again when its height follows its text
    };
};

// When a new value shows, and so marks: on any change; in steps finer than a colour channel's (colours,
// strengths); when it moves by a whole output pixel (offsets); or when the edges of what the element holds
// would move by a whole output pixel (scales, about its centre).
enum class Shows : std::uint8_t { Always, InSteps, InPixels, InScale };

// Output pixels per canvas pixel, as the backend that draws shows them (the window sets it): the rules of
// whole pixels read it.
inline float outputScale = 1;

// Every property of an element, each named once: its type, its name and setter, what a change of it
// touches, when a new value shows, the scene file's attribute that sets it as it stands (empty: set by
// a compound attribute, or by code only) and its default. The table makes the parts below, the
// accessors, the setters that mark, the copy of a subtree, the scene loader's plain attributes and the
// script driver's `get`.
//
// The geometry: what a layout pass reads of every element.
// clang-format off
#define QUORANE_GEOMETRY(P)                                                     \
    P(bool, active, setActive, Change::Layout | Change::Subtree, Always, "active", true) \
    P(bool, stretchW, setStretchW, Change::Layout, Always, "", false)           \
    P(bool, stretchH, setStretchH, Change::Layout, Always, "", false)           \
    P(bool, fitContent, setFitContent, Change::Layout, Always, "fit", false)    \
    P(bool, autoHeight, setAutoHeight, Change::Layout, Always, "", false)       \
    P(bool, scrollable, setScrollable, Change::Layout, Always, "scroll", false) \
    P(bool, hasText, setHasText, Change::Layout | Change::Paint, Always, "", false) \
    P(Layout, layout, setLayout, Change::Layout, Always, "layout", Layout::None) \
    P(float, x, setX, Change::Layout, Always, "x", 0)                           \
    P(float, y, setY, Change::Layout, Always, "y", 0)                           \
    P(float, w, setW, Change::Layout, Always, "w", 0)                           \
    P(float, h, setH, Change::Layout, Always, "", 0)                            \
    P(float, marginL, setMarginL, Change::Layout, Always, "", 0)                \
    P(float, marginT, setMarginT, Change::Layout, Always, "", 0)                \
    P(float, marginR, setMarginR, Change::Layout, Always, "", 0)                \
    P(float, marginB, setMarginB, Change::Layout, Always, "", 0)                \
    P(float, anchorX, setAnchorX, Change::Layout, Always, "", 0)                \
    P(float, anchorY, setAnchorY, Change::Layout, Always, "", 0)                \
    P(float, spacing, setSpacing, Change::Layout, Always, "spacing", 0)         \
    P(float, padding, setPadding, Change::Layout | Change::Paint, Always, "padding", 0) \
    P(float, scrollY, setScrollY, Change::Layout, Always, "", 0)                \
    P(float, animDx, setAnimDx, Change::Layout, InPixels, "", 0)                  \
    P(float, animDy, setAnimDy, Change::Layout, InPixels, "", 0)

// The looks: panel, picture, fill, bar, text and control flags.
#define QUORANE_LOOKS(P)                                                                       \
    P(Color, color, setColor, Change::Paint, InSteps, "color", (Color{1, 1, 1, 0}))            \
    P(float, radius, setRadius, Change::Paint, Always, "radius", 0)                            \
    P(float, fill, setFill, Change::Paint, Always, "", 1)                                      \
    P(float, value, setValue, Change::Paint, Always, "", 0)                                    \
    P(float, scaleX, setScaleX, Change::Subtree, InScale, "", 1)                              \
    P(float, scaleY, setScaleY, Change::Subtree, InScale, "", 1)                              \
    P(float, scaleZ, setScaleZ, Change::None, Always, "", 1)                                   \
    P(float, alpha, setAlpha, Change::Subtree, InSteps, "alpha", 1)                            \
    P(FillMethod, fillMethod, setFillMethod, Change::Paint, Always, "", FillMethod::None)      \
    P(bool, preserveAspect, setPreserveAspect, Change::Paint, Always, "aspect", true)          \
    P(bool, hasFill, setHasFill, Change::Paint, Always, "", false)                             \
    P(bool, isProgress, setIsProgress, Change::Paint, Always, "", false)                       \
    P(bool, shadow, setShadow, Change::Paint, Always, "shadow", false)                         \
    P(std::string, sprite, setSprite, Change::Paint, Always, "sprite", {})                     \
    P(platform::PictureHandle, picture, setPicture, Change::Paint, Always, "", {})             \
    P(std::string, text, setTextOnly, Change::Paint | Change::Measure, Always, "", {})         \
    P(float, fontSize, setFontSize, Change::Paint | Change::Measure, Always, "font-size", 40)   \
    P(Color, textColor, setTextColor, Change::Paint, InSteps, "text-color", (Color{0.1f, 0.1f, 0.1f, 1})) \
    P(bool, bold, setBold, Change::Paint | Change::Measure, Always, "bold", false)             \
    P(bool, italic, setItalic, Change::Paint | Change::Measure, Always, "italic", false)       \
    P(bool, wrap, setWrap, Change::Paint | Change::Measure, Always, "wrap", true)              \
    P(HAlign, hAlign, setHAlign, Change::Paint | Change::Measure, Always, "align", HAlign::Left) \
    P(VAlign, vAlign, setVAlign, Change::Paint, Always, "valign", VAlign::Middle)              \
    P(bool, interactable, setInteractable, Change::None, Always, "interactable", true)         \
    P(bool, isButton, setIsButton, Change::None, Always, "", false)                            \
    P(bool, blocksTouches, setBlocksTouches, Change::None, Always, "block", false)             \
    P(bool, isInput, setIsInput, Change::Paint | Change::Measure, Always, "", false)           \
    P(std::string, placeholder, setPlaceholder, Change::Paint | Change::Measure, Always, "placeholder", {}) \
    P(float, animAlpha, setAnimAlpha, Change::Subtree, InSteps, "", 1)                         \
    P(float, animScale, setAnimScale, Change::Subtree, InScale, "", 1)

// Looks that few elements set (kept out of line).
#define QUORANE_RARE_LOOKS(P)                                                                  \
    P(std::vector<std::string>, tags, setTags, Change::None, Always, "tag", {})                \
    P(float, borderWidth, setBorderWidth, Change::Paint, Always, "", 0)                        \
    P(Color, borderColor, setBorderColor, Change::Paint, InSteps, "", (Color{0, 0, 0, 0}))     \
    P(Color, barColor, setBarColor, Change::Paint, InSteps, "bar-color", (Color{1, 1, 1, 1}))  \
    P(std::string, font, setFont, Change::Paint | Change::Measure, Always, "font", {})

// What a control does when tapped, changed or left, a field's limits, and whether the control is the back of
// the dialog that holds it (kept out of line).
#define QUORANE_CONTROLS(P)                                                                    \
    P(Binding, onTap, setOnTap, Change::None, Always, "", {})                                  \
    P(Binding, onChange, setOnChange, Change::None, Always, "on-change", {})                   \
    P(Binding, onEndEdit, setOnEndEdit, Change::None, Always, "on-end-edit", {})               \
    P(int, characterLimit, setCharacterLimit, Change::None, Always, "limit", 0)                \
    P(bool, multiline, setMultiline, Change::Paint | Change::Measure, Always, "multiline", false) \
    P(bool, isBack, setIsBack, Change::None, Always, "back", false)

#define QUORANE_ELEMENT_PROPERTIES(P) QUORANE_GEOMETRY(P) QUORANE_LOOKS(P) QUORANE_RARE_LOOKS(P) QUORANE_CONTROLS(P)
// clang-format on

#define QUORANE_FIELD(T, name, Setter, change, shows, attribute, initial) T name = initial;
struct Geometry {
    QUORANE_GEOMETRY(QUORANE_FIELD)
};
struct Looks {
    QUORANE_LOOKS(QUORANE_FIELD)
};
struct RareLooks {
    QUORANE_RARE_LOOKS(QUORANE_FIELD)
};
struct ControlSettings {
    QUORANE_CONTROLS(QUORANE_FIELD)
};
#undef QUORANE_FIELD

// A property as the table names it.
struct PropertyInfo {
    const char* name;       // as in the code
    const char* attribute;  // the scene file's attribute that sets it as it stands, or empty
    std::uint8_t change;    // Change flags
    Shows shows;
};

struct Element {
    // What changed since the layout pass and the drawing last looked: set by the setters on the element
    // and on its ancestors (up to the first one already marked), cleared by the pass that reads them. A
    // new element is marked whole.
    struct Marks {
        bool layout = true;       // its own settings that place it or its children changed
        bool layoutBelow = true;  // it or a descendant is marked for layout
        bool paint = true;        // its own looks changed
        bool subtree = true;      // the pixels of its whole subtree changed
        bool paintBelow = true;   // it or a descendant is marked for drawing
    } mutable marks;

    bool destroyed = false;  // destruction requested; removed at the end of the frame

    // Kept by the layout pass: the canvas rectangle (absolute canvas pixels, before scale), and `extent`,
    // the element's rect and the extents of its active children (a scroll container's content stays
    // inside its own rect): what lies outside it draws and catches nothing of this subtree.
    Rect rect;
    Rect extent;
    struct LayoutCache {
        bool valid = false;        // laid out at least once
        float heightWidth = -1;    // the width its height was last measured at
        float height = 0;
        float lagX = 0, lagY = 0;  // moved out of view: how far its descendants are behind it
    } layoutCache;
    // Kept by the drawing of changed areas: the output pixels the element's own drawing and its whole
    // subtree covered when last drawn (within the clips around them).
    struct Drawn {
        Rect own, all;
        Rect gone;          // what children taken out since then covered
        bool seen = false;  // drawn as the root of a drawing
    } mutable drawn;

    // Identity and tree.
    Element* parent = nullptr;
    std::vector<std::unique_ptr<Element>> children;
    std::string name;

    // Attachments.
    std::unique_ptr<Animator> animator;
    std::unique_ptr<platform::AudioPlayer> audio;
    std::vector<std::unique_ptr<Behaviour>> behaviours;

    int serial = 0;  // creation order within the scene (for stable document order)

    Element();
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // The properties: `name()` reads, the setter writes and marks what the change touches (when it shows).
#define QUORANE_ACCESS(read, write, T, name, Setter, change, shows)         \
    const T& name() const { return read.name; }                             \
    void Setter(T v) {                                                      \
        if (read.name == v) return;                                         \
        const bool seen = showsChange(Shows::shows, read.name, v);          \
        write.name = std::move(v);                                          \
        if (seen) mark(change);                                             \
    }
#define QUORANE_ACCESS_G(T, name, Setter, change, shows, attribute, initial) \
    QUORANE_ACCESS(geometry_, geometry_, T, name, Setter, change, shows)
#define QUORANE_ACCESS_L(T, name, Setter, change, shows, attribute, initial) \
    QUORANE_ACCESS(looks_, looks_, T, name, Setter, change, shows)
#define QUORANE_ACCESS_R(T, name, Setter, change, shows, attribute, initial) \
    QUORANE_ACCESS((*rare_), rare_.edit(), T, name, Setter, change, shows)
#define QUORANE_ACCESS_C(T, name, Setter, change, shows, attribute, initial) \
    QUORANE_ACCESS((*controls_), controls_.edit(), T, name, Setter, change, shows)
    QUORANE_GEOMETRY(QUORANE_ACCESS_G)
    QUORANE_LOOKS(QUORANE_ACCESS_L)
    QUORANE_RARE_LOOKS(QUORANE_ACCESS_R)
    QUORANE_CONTROLS(QUORANE_ACCESS_C)
#undef QUORANE_ACCESS_G
#undef QUORANE_ACCESS_L
#undef QUORANE_ACCESS_R
#undef QUORANE_ACCESS_C
#undef QUORANE_ACCESS

    // The text, which shows from now on (a text element).
    void setText(const std::string& t) {
        setTextOnly(t);
        setHasText(true);
    }

    // Calls `f(info, get, set)` for every property in the table, where `get(const Element&)` reads it and
    // `set(Element&, value)` writes it through its setter.
    template <typename F>
    static void forEachProperty(F&& f) {
#define QUORANE_VISIT(T, name, Setter, change, shows, attribute, initial)                         \
    f(PropertyInfo{#name, attribute, std::uint8_t(change), Shows::shows},                           \
      [](const Element& e) -> const T& { return e.name(); }, [](Element& e, T v) { e.Setter(std::move(v)); });
        QUORANE_ELEMENT_PROPERTIES(QUORANE_VISIT)
#undef QUORANE_VISIT
    }

    // A particle effect drawn over the element's own looks; it marks the element as its pieces move.
    ParticleEmitter* particles() const { return particles_.get(); }
    void setParticles(std::unique_ptr<ParticleEmitter> effect);

    // The rows of a long list whose container this is (runtime/row_list.h), or null.
    RowList* rows() const { return rows_.get(); }
    RowList& setRows(std::unique_ptr<RowList> rows);

    // Marks a change (Change flags) on the element and its ancestors.
    void mark(std::uint8_t change);
    // Takes out the children whose destruction was asked for; true when there were any.
    bool dropDestroyedChildren();

    // Visible: itself and every ancestor active.
    bool visible() const;
    bool hasTag(const std::string& tag) const;
    Element* child(std::size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
    std::size_t childCount() const { return children.size(); }
    // The first descendant (depth first, document order) with this name, itself included.
    Element* find(const std::string& name);
    Element& add(std::unique_ptr<Element> child);
    std::unique_ptr<Element> remove(Element* child);
    // A deep copy of this element and its subtree, behaviours excepted.
    std::unique_ptr<Element> cloneTree() const;
    // The text with the rich-text tags removed.
    std::string plainText() const;
    template <typename T>
    T* behaviour() const;
    std::string path() const;  // names from the root, joined by "/"

private:
    template <typename T>
    bool showsChange(Shows, const T&, const T&) const {
        return true;
    }
    bool showsChange(Shows shows, const float& was, const float& now) const;
    bool showsChange(Shows shows, const Color& was, const Color& now) const;
    // A child goes: the others are laid out again, and what it covered is drawn again.
    void lose(const Element& child);

    Geometry geometry_;
    Looks looks_;
    Rare<RareLooks> rare_;
    Rare<ControlSettings> controls_;
    std::unique_ptr<ParticleEmitter> particles_;
    std::unique_ptr<RowList> rows_;
};

}  // namespace quorane
