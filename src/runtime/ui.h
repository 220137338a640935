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
namespace platform {
class AudioPlayer;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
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
};

// What a control does when tapped or changed: an operation of a behaviour, found by name at load time.
struct Binding {
    std::string op;           // operation name
    std::string target;       // class of the behaviour that owns it; empty: the scene's controller
    std::vector<Arg> args;    // fixed arguments; an element argument "@self" passes the control itself
    bool passSelf = false;
    bool empty() const { return op.empty(); }
};

// How many times a setting that decides where elements lie (`Setting`) changed its value, or a child
// was added or taken out, since the program started: while it stays, no such setting changed, and a
// layout pass can keep what it found of the rows of a long list out of view without reading them again.
inline std::uint64_t layoutSettingChanges = 0;

// A value the layout reads, that counts every change of its value in `layoutSettingChanges`. Reads and
// writes like the plain value.
template <typename T>
class Setting {
public:
    constexpr Setting(T v = T{}) : v_(v) {}
    Setting(const Setting& o) : v_(o.v_) {}
    Setting& operator=(const Setting& o) { return *this = o.v_; }
    Setting& operator=(T v) {
        if (!(v == v_)) {
            v_ = v;
            ++layoutSettingChanges;
        }
        return *this;
    }
    Setting& operator+=(T d) { return *this = T(v_ + d); }
    Setting& operator-=(T d) { return *this = T(v_ - d); }
    operator T() const { return v_; }
    T get() const { return v_; }

private:
    T v_;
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

// What a control does when tapped, changed or left, and a field's limits.
struct ControlSettings {
    Binding onTap;
    Binding onChange;
    Binding onEndEdit;
    int characterLimit = 0;
    bool multiline = false;
};

// Looks that few elements set.
struct RareLooks {
    std::vector<std::string> tags;
    float borderWidth = 0;
    Color borderColor{0, 0, 0, 0};
    Color barColor{1, 1, 1, 1};  // progress bar colour
    std::string font;            // "serif", "sans" (default), "icons"
};

struct Element {
    // The members a layout pass and the draw fingerprint read of every element come first, together, so
    // that an element out of view costs them one or two cache lines.
    Setting<bool> active = true;
    bool destroyed = false;  // destruction requested; removed at the end of the frame
    Setting<bool> stretchW = false, stretchH = false;
    Setting<bool> fitContent = false;  // height grows to hold the laid-out children (list containers)
    Setting<bool> autoHeight = false;  // a text whose height follows its wrapped lines
    Setting<bool> scrollable = false;  // a scroll container: clips and scrolls its content
    Setting<bool> hasText = false;
    Setting<Layout> layout = Layout::None;  // how the element arranges its children

    // Geometry in canvas pixels, relative to the parent's content box. With `stretch`, the element fills the
    // parent minus the margins; `anchorX/anchorY` (0..1) place it within the parent otherwise.
    Setting<float> x = 0, y = 0, w = 0, h = 0;
    Setting<float> marginL = 0, marginT = 0, marginR = 0, marginB = 0;
    Setting<float> anchorX = 0, anchorY = 0;  // 0.5,0.5 centres it
    Setting<float> spacing = 0, padding = 0;
    Setting<float> scrollY = 0;        // scroll offset in pixels (0 is the top)
    Setting<float> animDx = 0, animDy = 0;  // animator-driven offsets

    // Kept by the layout pass. `extent` holds the element's rect and the extents of its active children
    // (a scroll container's content stays inside its own rect): what lies outside it draws and catches
    // nothing of this subtree. The cache lets a pass skip what did not change since the last one.
    Rect extent;
    struct LayoutCache {
        // What the pass last read of this element's own settings.
        float geometry[15] = {};
        std::uint32_t flags = 0, children = 0;
        std::uint64_t textKey = 0;
        bool valid = false;              // laid out with those settings
        bool dirty = true;               // it, or an active descendant, needs laying out
        bool unchecked = false;          // out of view: its descendants were not looked at in this pass
        float lagX = 0, lagY = 0;        // out of view: how far it moved without its descendants
        float heightWidth = -1;          // the width its height was last measured at
        float height = 0;
        float scaleX = 1, scaleY = 1;    // its drawn scale when last looked at
        // Changes (to a value never used before) whenever the place, extent, visibility or drawn scale of
        // one of its children changes, so that a reader of a long list can keep what it found of the
        // children out of view until then. 0: not laid out yet.
        std::uint64_t childStamp = 0;
        // A long list whose children were all looked at when `layoutSettingChanges` stood at `checkedAt`,
        // in the view `checkedView`: those before `firstShown` and after `lastShown` lay out of view.
        std::uint64_t checkedAt = 0;
        Rect checkedView;
        std::uint32_t firstShown = 0, lastShown = 0;
    } layoutCache;

    // Identity and tree.
    Element* parent = nullptr;
    std::vector<std::unique_ptr<Element>> children;
    std::string name;
    Rect rect;                // computed by the layout pass (absolute canvas pixels, before scale)

    // Looks.
    Color color{1, 1, 1, 0};  // panel / image colour; alpha 0: nothing drawn
    float radius = 0;         // rounded corners
    float fill = 1;           // fill amount of a fill image
    float value = 0;          // progress bar value 0..1
    Setting<float> scaleX = 1, scaleY = 1;  // drawn scale (counted: a list's fingerprint follows it)
    float scaleZ = 1;
    float alpha = 1;          // group alpha: applies to the element and its children
    FillMethod fillMethod = FillMethod::None;
    bool preserveAspect = true;
    bool hasFill = false;
    bool isProgress = false;
    bool shadow = false;
    std::string sprite;       // a picture resource ("img/flag_br") or an icon ("icon:favorite")
    platform::PictureHandle picture;  // a raw picture (photos), drawn instead of the sprite
    Rare<RareLooks> looks;    // tags, border, bar colour, font

    // Text.
    std::string text;         // may hold the rich-text tags <b> and <size=N>
    float fontSize = 40;
    Color textColor{0.1f, 0.1f, 0.1f, 1};
    bool bold = false;
    bool italic = false;
    bool wrap = true;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;

    // Controls.
    bool interactable = true;  // a button or field that refuses taps while false
    bool isButton = false;
    bool blocksTouches = false;  // catches touches so that controls beneath it get none
    bool isInput = false;
    std::string placeholder;
    Rare<ControlSettings> controls;  // bound operations, character limit, multiline

    // Attachments.
    std::unique_ptr<Animator> animator;
    std::unique_ptr<platform::AudioPlayer> audio;
    std::unique_ptr<ParticleEmitter> particles;  // a particle effect drawn over the element's own looks
    std::vector<std::unique_ptr<Behaviour>> behaviours;

    // Runtime state.
    float animAlpha = 1;      // animator-driven looks
    Setting<float> animScale = 1;
    int serial = 0;           // creation order within the scene (for stable document order)

    // Shorthands for the rare settings.
    const std::string& font() const { return looks->font; }
    bool multiline() const { return controls->multiline; }

    Element();
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Visible: itself and every ancestor active.
    bool visible() const;
    bool hasTag(const std::string& tag) const;
    Element* child(std::size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
    std::size_t childCount() const { return children.size(); }
    // The first descendant (depth first, document order) with this name, itself included.
    Element* find(const std::string& name);
    void setActive(bool on) { active = on; }
    void setText(const std::string& t) { text = t; hasText = true; }
    Element& add(std::unique_ptr<Element> child);
    std::unique_ptr<Element> remove(Element* child);
    // A deep copy of this element and its subtree, behaviours excepted.
    std::unique_ptr<Element> cloneTree() const;
    // The text with the rich-text tags removed.
    std::string plainText() const;
    template <typename T>
    T* behaviour() const;
    std::string path() const;  // names from the root, joined by "/"
};

}  // namespace quorane
