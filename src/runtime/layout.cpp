// The layout pass: turns each element's geometry settings into a rectangle of canvas pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/layout.h"
#include "runtime/player.h"

namespace quorane {
namespace {

float measureText(const Element& e, float width) {
    // A portable estimate (the desktop renderer measures with its fonts and overrides this).
    const float charW = e.fontSize * 0.5f;
    const int perLine = std::max(1, int(width / std::max(1.f, charW)));
    int lines = 0;
    std::size_t start = 0;
    const std::string t = e.plainText();
    for (;;) {
        const auto nl = t.find('\n', start);
        const std::size_t len = (nl == std::string::npos ? t.size() : nl) - start;
        std::size_t chars = 0;
        for (std::size_t i = start; i < start + len; ++i)
            if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) ++chars;
        lines += std::max<int>(1, int((chars + std::size_t(perLine) - 1) / std::size_t(perLine)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return float(lines) * e.fontSize * 1.3f;
}

}  // namespace

TextMeasurer estimateTextHeight() { return measureText; }

namespace {

// Reads what of the element's own settings decides its rectangle and its children's: geometry,
// arrangement, scroll offset, animation offsets, how many children it has, whether it shows, and for a
// text whose height follows its lines, the text and its font. True when any of it changed.
bool readSettings(const Element& e, Element::LayoutCache& lc) {
    const float geometry[15] = {e.x,       e.y,       e.w,       e.h,       e.marginL, e.marginT, e.marginR, e.marginB,
                                e.anchorX, e.anchorY, e.spacing, e.padding, e.scrollY, e.animDx,  e.animDy};
    const std::uint32_t flags = std::uint32_t(e.stretchW) | std::uint32_t(e.stretchH) << 1 |
                                std::uint32_t(e.fitContent) << 2 | std::uint32_t(e.autoHeight) << 3 |
                                std::uint32_t(e.scrollable) << 4 | std::uint32_t(e.active) << 5 |
                                std::uint32_t(e.layout.get()) << 6;
    std::uint64_t text = 0;
    if (e.autoHeight && e.hasText) {
        text = std::hash<std::string>{}(e.isInput && e.text.empty() ? e.placeholder : e.text);
        text ^= std::hash<std::string>{}(e.font()) * 31;
        std::uint32_t size;
        std::memcpy(&size, &e.fontSize, sizeof size);
        text ^= (std::uint64_t(size) << 8 | std::uint64_t(e.bold) | std::uint64_t(e.italic) << 1 |
                 std::uint64_t(e.wrap) << 2 | std::uint64_t(e.isInput) << 3 | std::uint64_t(e.hAlign) << 4) *
                0x9e3779b97f4a7c15ull;
    }
    const auto children = std::uint32_t(e.children.size());
    // Compared bit for bit in place (this runs for every row of a long list each frame).
    std::uint32_t differ = (flags ^ lc.flags) | (children ^ lc.children) | std::uint32_t(text != lc.textKey);
    for (int i = 0; i < 15; ++i) {
        std::uint32_t now, was;
        std::memcpy(&now, &geometry[i], sizeof now);
        std::memcpy(&was, &lc.geometry[i], sizeof was);
        differ |= now ^ was;
    }
    if (differ == 0) return false;
    std::memcpy(lc.geometry, geometry, sizeof geometry);
    lc.flags = flags;
    lc.children = children;
    lc.textKey = text;
    return true;
}

std::uint64_t lastStamp = 0;

// What a child shows as seen from its parent changed: its place, extent, visibility or scale.
void touched(Element& e) {
    if (e.parent) e.parent->layoutCache.childStamp = ++lastStamp;
}

// A list this long keeps which of its children lie out of view from one pass to the next.
constexpr std::size_t kLongList = 32;

// How far around the view the layout keeps subtrees exact (room for shadows and a little scrolling).
constexpr float kViewMargin = 64;

bool meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w + kViewMargin && b.x - kViewMargin < a.x + a.w && a.y < b.y + b.h + kViewMargin &&
           b.y - kViewMargin < a.y + a.h;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The part of the canvas the children of `e` can show in.
Rect viewInside(const Element& e, const Rect& view) { return e.scrollable ? intersect(view, e.rect) : view; }

bool fixedHeight(const Element& e) { return !e.fitContent && !(e.autoHeight && e.hasText); }

void shift(Element& e, float dx, float dy) {
    touched(e);
    e.rect.x += dx;
    e.rect.y += dy;
    e.extent.x += dx;
    e.extent.y += dy;
    for (auto& c : e.children) shift(*c, dx, dy);
}

void moveAlone(Element& e, float dx, float dy) {
    touched(e);
    e.rect.x += dx;
    e.rect.y += dy;
    e.extent.x += dx;
    e.extent.y += dy;
    e.layoutCache.lagX += dx;
    e.layoutCache.lagY += dy;
}

void place(Element& e, const Rect& r, const Rect& view, const TextMeasurer& m);
bool refresh(Element& e, const Rect& view, bool force);

// Moves a subtree; its parts that end up out of view move alone, their descendants following later, and
// those that come into view are brought up to date.
void translate(Element& e, float dx, float dy, const Rect& view, const TextMeasurer& m) {
    touched(e);
    e.rect.x += dx;
    e.rect.y += dy;
    e.extent.x += dx;
    e.extent.y += dy;
    const Rect inner = viewInside(e, view);
    for (auto& cp : e.children) {
        Element& c = *cp;
        const Rect moved{c.extent.x + dx, c.extent.y + dy, c.extent.w, c.extent.h};
        if (c.layoutCache.valid && fixedHeight(c) && !meets(moved, inner)) {
            moveAlone(c, dx, dy);
        } else if (c.layoutCache.unchecked) {
            moveAlone(c, dx, dy);
            refresh(c, inner, true);
            place(c, c.rect, inner, m);
        } else {
            translate(c, dx, dy, inner, m);
        }
    }
}

// Brings the descendants of an element that moved alone to where it is now.
void catchUp(Element& e) {
    Element::LayoutCache& lc = e.layoutCache;
    if (lc.lagX == 0 && lc.lagY == 0) return;
    const float dx = lc.lagX, dy = lc.lagY;
    lc.lagX = lc.lagY = 0;
    for (auto& c : e.children) shift(*c, dx, dy);
}

// Marks what changed since the last pass: an element whose own settings changed is laid out anew, and
// so is every ancestor of a changed element that shows or was just shown or hidden. Inactive subtrees
// are visited too, so that what changed while hidden is laid out when it shows. An unchanged subtree
// out of view whose height does not follow its content is looked into only when it comes into view
// (a long list costs one element a row). True when the parent must lay its children out again.
bool refresh(Element& e, const Rect& view, bool force) {
    Element::LayoutCache& lc = e.layoutCache;
    const bool wasActive = (lc.flags >> 5) & 1;
    if (readSettings(e, lc)) {
        lc.valid = false;
        touched(e);
    }
    if (const float sx = e.scaleX * e.animScale, sy = e.scaleY * e.animScale; sx != lc.scaleX || sy != lc.scaleY) {
        lc.scaleX = sx;
        lc.scaleY = sy;
        touched(e);
    }
    if (!force && lc.valid && fixedHeight(e) && !meets(e.extent, view)) {
        lc.unchecked = true;
        lc.dirty = false;
        return false;
    }
    lc.unchecked = false;
    catchUp(e);
    const Rect inner = viewInside(e, view);
    bool below = false;
    const std::size_t n = e.children.size();
    if (n >= kLongList && lc.checkedAt == layoutSettingChanges && lc.checkedAt != 0 && lc.valid &&
        std::memcmp(&lc.checkedView, &inner, sizeof inner) == 0) {
        // No setting changed anywhere since every child was looked at, in this same view: the children
        // that lay out of view then still do and need nothing; only those around the view are looked at.
        for (std::size_t i = lc.firstShown; i <= lc.lastShown && i < n; ++i)
            below = refresh(*e.children[i], inner, false) || below;
    } else {
        lc.checkedAt = layoutSettingChanges;
        std::size_t first = n, last = 0;
        for (std::size_t i = 0; i < n; ++i) {
            Element& c = *e.children[i];
            below = refresh(c, inner, false) || below;
            if (!c.layoutCache.unchecked) {
                first = std::min(first, i);
                last = i;
            }
        }
        lc.checkedView = inner;
        lc.firstShown = std::uint32_t(first == n ? 1 : first);
        lc.lastShown = std::uint32_t(first == n ? 0 : last);
    }
    lc.dirty = !lc.valid || below;
    return lc.dirty && (e.active || wasActive != e.active);
}

float widthIn(const Element& e, float parentW) { return e.stretchW ? parentW - e.marginL - e.marginR : e.w.get(); }

float heightOf(Element& e, float width, const TextMeasurer& m);

float contentHeight(Element& e, float width, const TextMeasurer& m) {
    const float inner = width - 2 * e.padding;
    float total = 0;
    int shown = 0;
    if (e.layout == Layout::Row) {
        for (auto& c : e.children)
            if (c->active) total = std::max(total, heightOf(*c, widthIn(*c, inner), m) + c->marginT + c->marginB);
        return total + 2 * e.padding;
    }
    if (e.layout == Layout::Grid) {
        float rowH = 0, x = 0;
        for (auto& c : e.children) {
            if (!c->active) continue;
            const float cw = widthIn(*c, inner), ch = heightOf(*c, cw, m);
            if (x > 0 && x + cw > inner + 0.5f) {
                total += rowH + e.spacing;
                x = 0;
                rowH = 0;
            }
            x += cw + e.spacing;
            rowH = std::max(rowH, ch);
        }
        return total + rowH + 2 * e.padding;
    }
    for (auto& c : e.children) {
        if (!c->active) continue;
        total += heightOf(*c, widthIn(*c, inner), m) + c->marginT + c->marginB;
        ++shown;
    }
    if (shown > 1) total += e.spacing * float(shown - 1);
    return total + 2 * e.padding;
}

// Heights that depend on content are kept until the element or an active descendant changes.
float heightOf(Element& e, float width, const TextMeasurer& m) {
    const bool text = e.autoHeight && e.hasText;
    if (!text && !e.fitContent) return e.h;
    Element::LayoutCache& lc = e.layoutCache;
    if (!lc.dirty && lc.heightWidth == width) return lc.height;
    const float h = text ? std::max(e.h.get(), m(e, width) + 2 * e.padding) : std::max(e.h.get(), contentHeight(e, width, m));
    lc.heightWidth = width;
    lc.height = h;
    return h;
}

void place(Element& e, const Rect& r, const Rect& view, const TextMeasurer& m);

void layoutChildren(Element& e, const Rect& view, const TextMeasurer& m) {
    const Rect inner = viewInside(e, view);
    // A scroll container's content is first placed from its top, so that the offset is kept within the
    // content before anything lands far away (where float positions lose their precision).
    const Rect box{e.rect.x + e.padding, e.rect.y + e.padding, e.rect.w - 2 * e.padding, e.rect.h - 2 * e.padding};
    std::vector<std::pair<Element*, Rect>> placed;
    placed.reserve(e.children.size());
    float cursor = 0, rowH = 0, x = 0;
    for (auto& cp : e.children) {
        Element& c = *cp;
        const float w = widthIn(c, box.w);
        float h = c.stretchH && e.layout == Layout::None ? box.h - c.marginT - c.marginB : heightOf(c, w, m);
        Rect r;
        r.w = w;
        r.h = h;
        switch (e.layout) {
            case Layout::None:
                r.x = c.stretchW ? box.x + c.marginL : box.x + c.anchorX * (box.w - w) + c.x;
                r.y = c.stretchH ? box.y + c.marginT : box.y + c.anchorY * (box.h - h) + c.y;
                break;
            case Layout::Column:
                if (!c.active) continue;
                r.x = c.stretchW ? box.x + c.marginL : box.x + c.anchorX * (box.w - w) + c.x;
                r.y = box.y + cursor + c.marginT;
                cursor += h + c.marginT + c.marginB + e.spacing;
                break;
            case Layout::Row:
                if (!c.active) continue;
                r.x = box.x + cursor + c.marginL;
                r.y = box.y + c.anchorY * (box.h - h) + c.y;
                cursor += w + c.marginL + c.marginR + e.spacing;
                break;
            case Layout::Grid:
                if (!c.active) continue;
                if (x > 0 && x + w > box.w + 0.5f) {
                    cursor += rowH + e.spacing;
                    x = 0;
                    rowH = 0;
                }
                r.x = box.x + x;
                r.y = box.y + cursor;
                x += w + e.spacing;
                rowH = std::max(rowH, h);
                break;
        }
        r.x += c.animDx;
        r.y += c.animDy;
        placed.emplace_back(&c, r);
    }
    float offset = 0;
    if (e.scrollable) {
        // Keep the scroll offset within the content.
        float bottom = 0;
        for (auto& [c, r] : placed)
            if (c->active) bottom = std::max(bottom, r.y + r.h - e.rect.y);
        const float maxScroll = std::max(0.f, bottom + e.padding - e.rect.h);
        const float clamped = std::clamp(e.scrollY.get(), 0.f, maxScroll);
        if (clamped != e.scrollY) {
            e.scrollY = clamped;
            readSettings(e, e.layoutCache);
        }
        offset = e.scrollY;
    }
    for (auto& [c, r] : placed) {
        r.y -= offset;
        place(*c, r, inner, m);
    }
}

void unite(Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    a = {x0, y0, x1 - x0, y1 - y0};
}

void place(Element& e, const Rect& r, const Rect& view, const TextMeasurer& m) {
    Element::LayoutCache& lc = e.layoutCache;
    if (lc.unchecked) {
        const Rect moved{e.extent.x + r.x - e.rect.x, e.extent.y + r.y - e.rect.y, e.extent.w, e.extent.h};
        if (r.w == e.rect.w && r.h == e.rect.h && !meets(moved, view)) {
            // Still out of view: it moves alone, and its descendants follow when it comes into view.
            moveAlone(e, r.x - e.rect.x, r.y - e.rect.y);
            return;
        }
        refresh(e, view, true);
    }
    if (!lc.dirty) {
        // Nothing of the subtree changed: it stays, or moves as a whole.
        if (r.x == e.rect.x && r.y == e.rect.y && r.w == e.rect.w && r.h == e.rect.h) return;
        if (r.w == e.rect.w && r.h == e.rect.h) {
            translate(e, r.x - e.rect.x, r.y - e.rect.y, view, m);
            return;
        }
    }
    touched(e);
    e.rect = r;
    layoutChildren(e, view, m);
    e.extent = e.rect;
    if (!e.scrollable)
        for (auto& c : e.children)
            if (c->active) unite(e.extent, c->extent);
    // The pieces of a particle effect fly anywhere, every frame, with no layout in between.
    if (e.particles) unite(e.extent, Rect{0, 0, kCanvasWidth, kCanvasHeight});
    lc.valid = true;
    lc.dirty = false;
}

}  // namespace

void layoutTree(Element& root, const TextMeasurer& m) {
    const Rect canvas{0, 0, kCanvasWidth, kCanvasHeight};
    refresh(root, canvas, true);
    place(root, canvas, canvas, m);
}

void noteGone(Element& e) { touched(e); }

void invalidateLayout(Element& root) {
    touched(root);
    root.layoutCache.valid = false;
    root.layoutCache.heightWidth = -1;
    for (auto& c : root.children) invalidateLayout(*c);
}

void Player::layout() {
    if (sceneRoot_) layoutTree(*sceneRoot_, textMeasurer_);
}

}  // namespace quorane
