// The layout pass: turns each element's geometry settings into a rectangle of canvas pixels.
#include <algorithm>
#include <cmath>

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

float widthIn(const Element& e, float parentW) { return e.stretchW ? parentW - e.marginL - e.marginR : e.w; }

float heightOf(const Element& e, float width, const TextMeasurer& m);

float contentHeight(const Element& e, float width, const TextMeasurer& m) {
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

float heightOf(const Element& e, float width, const TextMeasurer& m) {
    if (e.autoHeight && e.hasText) return std::max(e.h, m(e, width) + 2 * e.padding);
    if (e.fitContent) return std::max(e.h, contentHeight(e, width, m));
    return e.h;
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
            e.scrollY = clamped;
            layoutChildren(e, m);
        }
    }
}

void place(Element& e, const Rect& r, const TextMeasurer& m) {
    e.rect = r;
    layoutChildren(e, m);
}

}  // namespace

void layoutTree(Element& root, const TextMeasurer& m) {
    Rect r{0, 0, kCanvasWidth, kCanvasHeight};
    place(root, r, m);
}

float measuredHeight(const Element& e, float width, const TextMeasurer& m) { return heightOf(e, width, m); }

void Player::layout() {
    if (sceneRoot_) layoutTree(*sceneRoot_, textMeasurer_);
}

}  // namespace quorane
