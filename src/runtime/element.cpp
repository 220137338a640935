/*
 * Keeps the tree of elements and records what changed in it. Tree edits call mark, which flags the
 * element and leaves a trail of layoutBelow or paintBelow up to the root, so that the layout pass
 * can skip unmarked branches. A parent owns its children, and parent is a bare pointer back.
 * Taking a child away also records where it was last drawn.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "runtime/animator.h"
#include "platform/audio.h"
#include "runtime/particles.h"
#include "runtime/row_list.h"
#include "runtime/scenes.h"
#include "runtime/ui.h"

namespace quorane {

// Takes six or eight hex digits after #, "none", "transparent", or three or four comma-separated
// numbers; alpha is opaque when left out. "#ff8000" gives 1, 0.502, 0, 1. Other text returns the
// default Color and sets ok, if given, to false.
Color Color::parse(const std::string& text, bool* ok) {
    Color c;
    bool good = false;
    if (!text.empty() && text[0] == '#') {
        unsigned r = 0, g = 0, b = 0, a = 255;
        if (text.size() == 7 && std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) good = true;
        if (text.size() == 9 && std::sscanf(text.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4) good = true;
        if (good) c = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    } else if (text == "none" || text == "transparent") {
        c = {0, 0, 0, 0};
        good = true;
    } else {
        float r = 0, g = 0, b = 0, a = 1;
        const int n = std::sscanf(text.c_str(), "%f,%f,%f,%f", &r, &g, &b, &a);
        if (n >= 3) {
            c = {r, g, b, a};
            good = true;
        }
    }
    if (ok) *ok = good;
    return c;
}

Element::Element() = default;
Element::~Element() = default;

void Element::mark(std::uint8_t change) {
    if ((change & Change::Measure) && geometry_.autoHeight && geometry_.hasText) change |= Change::Layout;
    if (change & Change::Layout) {
        marks.layout = true;
        // Stops at the first element already flagged, which relies on a rule: a flagged element
        // has all its ancestors flagged. Clearing an ancestor while a descendant keeps its flag
        // would make later marks stop short of the root.
        for (Element* e = this; e && !e->marks.layoutBelow; e = e->parent) e->marks.layoutBelow = true;
    }
    if (change & (Change::Paint | Change::Subtree)) {
        if (change & Change::Paint) marks.paint = true;
        if (change & Change::Subtree) marks.subtree = true;
        for (Element* e = this; e && !e->marks.paintBelow; e = e->parent) e->marks.paintBelow = true;
    }
}

void Element::setParticles(std::unique_ptr<ParticleEmitter> effect) {
    particles_ = std::move(effect);
    if (particles_) particles_->attach(this);
    mark(Change::Layout | Change::Paint);  // the extent of an element with pieces covers the canvas
}

RowList& Element::setRows(std::unique_ptr<RowList> rows) {
    rows_ = std::move(rows);
    mark(Change::Layout);
    return *rows_;
}

// Grows drawn.gone to cover the child's last drawn area; an empty area adds nothing. {0, 0, 10,
// 10} joined with {20, 5, 10, 10} gives {0, 0, 30, 15}.
void Element::lose(const Element& child) {
    mark(Change::Layout);
    const Rect& was = child.drawn.all;
    if (was.w <= 0 || was.h <= 0) return;
    Rect& gone = drawn.gone;
    if (gone.w <= 0 || gone.h <= 0) {
        gone = was;
    } else {
        const float x0 = std::min(gone.x, was.x), y0 = std::min(gone.y, was.y);
        gone = {x0, y0, std::max(gone.x + gone.w, was.x + was.w) - x0, std::max(gone.y + gone.h, was.y + was.h) - y0};
    }
    for (Element* e = this; e && !e->marks.paintBelow; e = e->parent) e->marks.paintBelow = true;
}

bool Element::dropDestroyedChildren() {
    const auto n = std::erase_if(children, [this](const std::unique_ptr<Element>& c) {
        if (c->destroyed) lose(*c);
        return c->destroyed;
    });
    return n > 0;
}

// Strengths and colours count in steps finer than a colour channel's, offsets and scales in whole output
// pixels: a fade or a move too slow to change a pixel between two frames is no change yet.
bool Element::showsChange(Shows shows, const float& was, const float& now) const {
    // 0.5 and 0.5004 both round to step 512, so that is no change. For offsets at outputScale 2,
    // going from 10.1 to 10.3 moves from pixel 20 to 21 and counts.
    if (shows == Shows::InSteps) return std::lround(double(was) * 1024) != std::lround(double(now) * 1024);
    if (shows == Shows::InPixels) return std::lround(double(was) * outputScale) != std::lround(double(now) * outputScale);
    if (shows != Shows::InScale) return true;
    // A scale about the centre: the farthest edge of what the element holds moves by the change times
    // its distance from the centre, in output pixels.
    if (!layoutCache.valid || was == 0) return true;
    // While looks_ still holds the old value, dividing by it leaves the factor that is not
    // changing; a zero has returned above. With an extent 400 wide, outputScale 1 and other 1,
    // reach is 200: going from 1 to 1.002 still rounds to 200, while 1.003 gives 201.
    const float other = std::max(looks_.scaleX, looks_.scaleY) * looks_.animScale / was;
    const double reach = double(std::max(extent.w, extent.h)) / 2 * double(outputScale) * double(other);
    return std::lround(double(was) * reach) != std::lround(double(now) * reach);
}

bool Element::showsChange(Shows shows, const Color& was, const Color& now) const {
    if (shows != Shows::InSteps) return true;
    const auto step = [](float v) { return std::lround(double(v) * 1024); };
    return step(was.r) != step(now.r) || step(was.g) != step(now.g) || step(was.b) != step(now.b) ||
           step(was.a) != step(now.a);
}

bool Element::visible() const {
    for (const Element* e = this; e; e = e->parent)
        if (!e->active()) return false;
    return true;
}

bool Element::hasTag(const std::string& tag) const {
    const std::vector<std::string>& all = tags();
    return std::find(all.begin(), all.end(), tag) != all.end();
}

// Depth first, starting with this element, so the first match in child order wins. A destroyed
// element is passed over, but its children are still searched.
Element* Element::find(const std::string& wanted) {
    if (name == wanted && !destroyed) return this;
    for (auto& c : children)
        if (Element* f = c->find(wanted)) return f;
    return nullptr;
}

Element& Element::add(std::unique_ptr<Element> child) {
    child->parent = this;
    children.push_back(std::move(child));
    Element& added = *children.back();
    // What the new child carries is marked on this element and its ancestors.
    mark(Change::Layout);
    // Marks made before the child had a parent stopped at the child, so the trail is carried on
    // from here.
    if (added.marks.paintBelow)
        for (Element* e = this; e && !e->marks.paintBelow; e = e->parent) e->marks.paintBelow = true;
    return added;
}

// Searches direct children only and hands ownership to the caller; null when the child is not
// among them.
std::unique_ptr<Element> Element::remove(Element* child) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<Element> out = std::move(*it);
            children.erase(it);
            out->parent = nullptr;
            lose(*out);
            return out;
        }
    }
    return nullptr;
}

std::unique_ptr<Element> Element::cloneTree() const {
    auto e = std::make_unique<Element>();
    e->name = name;
    e->geometry_ = geometry_;
    e->looks_ = looks_;
    e->rare_ = rare_;
    e->controls_ = controls_;
    for (auto& c : children) e->add(c->cloneTree());
    // An animator is bound to its element, so the clone gets its own, with the declarations and
    // current values but no running animations or fired triggers.
    if (animator) {
        e->animator = std::make_unique<Animator>(*e);
        e->animator->copyDeclarationsFrom(*animator);
    }
    if (particles_) e->setParticles(std::make_unique<ParticleEmitter>(particles_->settings(), std::uint32_t(serial) + 1));
    return e;
}

std::string Element::plainText() const {
    const std::string& text = looks_.text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops only the b, i, size and color tags. Other bracketed text, or a bracket that is
        // never closed, stays as written.
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.rfind("size=", 0) == 0 ||
                    tag == "/size" || tag.rfind("color=", 0) == 0 || tag == "/color") {
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// Leaves out the root's name unless called on the root itself: Button in Panel under the root
// gives Panel/Button.
std::string Element::path() const {
    std::string p = name;
    for (const Element* e = parent; e && e->parent; e = e->parent) p = e->name + "/" + p;
    return p;
}

}  // namespace quorane
