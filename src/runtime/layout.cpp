// The layout pass: turns each element's geometry settings into a rectangle of canvas pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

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

// A running digest of the values the layout pass reads.
struct Key {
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
};

// Everything of the element's own that decides its rectangle and its children's: geometry, arrangement,
// scroll offset, animation offsets, which children it has and which of them show, and for a text whose
// height follows its lines, the text and its font.
std::uint64_t ownKey(const Element& e) {
    Key k;
    for (float f : {e.x, e.y, e.w, e.h, e.marginL, e.marginT, e.marginR, e.marginB, e.anchorX, e.anchorY, e.spacing,
                    e.padding, e.scrollY, e.animDx, e.animDy})
        k.mix(f);
    k.mix(std::uint64_t(e.stretchW) | std::uint64_t(e.stretchH) << 1 | std::uint64_t(e.fitContent) << 2 |
          std::uint64_t(e.autoHeight) << 3 | std::uint64_t(e.scrollable) << 4 | std::uint64_t(e.active) << 5 |
          std::uint64_t(e.layout) << 6);
    k.mix(std::uint64_t(e.children.size()));
    for (const auto& c : e.children) k.mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(c.get())) ^ c->active);
    if (e.autoHeight && e.hasText) {
        k.mix(std::uint64_t(std::hash<std::string>{}(e.isInput && e.text.empty() ? e.placeholder : e.text)));
        k.mix(e.fontSize);
        k.mix(std::uint64_t(e.bold) | std::uint64_t(e.italic) << 1 | std::uint64_t(e.wrap) << 2 |
              std::uint64_t(e.isInput) << 3 | std::uint64_t(e.hAlign) << 4);
        k.mix(std::uint64_t(std::hash<std::string>{}(e.font)));
    }
    return k.h;
}

// Marks what changed since the last pass: an element whose own settings changed is laid out anew, and
// so is every ancestor of a changed active element. Inactive subtrees are visited too, so that what
// changed while hidden is laid out when it shows.
bool refresh(Element& e) {
    Element::LayoutCache& lc = e.layoutCache;
    const std::uint64_t key = ownKey(e);
    if (key != lc.key) {
        lc.key = key;
        lc.valid = false;
    }
    bool below = false;
    for (auto& c : e.children) {
        const bool d = refresh(*c);
        below = below || (d && c->active);
    }
    lc.dirty = !lc.valid || below;
    return lc.dirty;
}

void translate(Element& e, float dx, float dy) {
    e.rect.x += dx;
    e.rect.y += dy;
    e.extent.x += dx;
    e.extent.y += dy;
    for (auto& c : e.children) translate(*c, dx, dy);
}

float widthIn(const Element& e, float parentW) { return e.stretchW ? parentW - e.marginL - e.marginR : e.w; }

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
    const float h = text ? std::max(e.h, m(e, width) + 2 * e.padding) : std::max(e.h, contentHeight(e, width, m));
    lc.heightWidth = width;
    lc.height = h;
    return h;
}

void place(Element& e, const Rect& r, const TextMeasurer& m);

void layoutChildren(Element& e, const TextMeasurer& m) {
    const Rect box{e.rect.x + e.padding, e.rect.y + e.padding - (e.scrollable ? e.scrollY : 0),
                   e.rect.w - 2 * e.padding, e.rect.h - 2 * e.padding};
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
        place(c, r, m);
    }
    if (e.scrollable) {
        // Keep the scroll offset within the content.
        float bottom = 0;
        for (auto& c : e.children)
            if (c->active) bottom = std::max(bottom, c->rect.y + c->rect.h + e.scrollY - e.rect.y);
        const float maxScroll = std::max(0.f, bottom + e.padding - e.rect.h);
        const float clamped = std::clamp(e.scrollY, 0.f, maxScroll);
        if (std::fabs(clamped - e.scrollY) > 0.01f) {
            const float dy = e.scrollY - clamped;
            e.scrollY = clamped;
            e.layoutCache.key = ownKey(e);
            for (auto& c : e.children) translate(*c, 0, dy);
        }
    }
}

void unite(Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    a = {x0, y0, x1 - x0, y1 - y0};
}

void place(Element& e, const Rect& r, const TextMeasurer& m) {
    Element::LayoutCache& lc = e.layoutCache;
    if (!lc.dirty) {
        // Nothing of the subtree changed: it stays, or moves as a whole.
        if (r.x == e.rect.x && r.y == e.rect.y && r.w == e.rect.w && r.h == e.rect.h) return;
        if (r.w == e.rect.w && r.h == e.rect.h) {
            translate(e, r.x - e.rect.x, r.y - e.rect.y);
            return;
        }
    }
    e.rect = r;
    layoutChildren(e, m);
    e.extent = e.rect;
    if (!e.scrollable)
        for (auto& c : e.children)
            if (c->active) unite(e.extent, c->extent);
    lc.valid = true;
    lc.dirty = false;
}

}  // namespace

void layoutTree(Element& root, const TextMeasurer& m) {
    refresh(root);
    Rect r{0, 0, kCanvasWidth, kCanvasHeight};
    place(root, r, m);
}

void invalidateLayout(Element& root) {
    root.layoutCache.valid = false;
    root.layoutCache.heightWidth = -1;
    for (auto& c : root.children) invalidateLayout(*c);
}

void Player::layout() {
    if (sceneRoot_) layoutTree(*sceneRoot_, textMeasurer_);
}

}  // namespace quorane
