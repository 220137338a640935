// The layout pass: turns each element's geometry settings into a rectangle of canvas pixels.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/layout.h"
#include "runtime/player.h"
#include "runtime/row_list.h"

namespace quorane {
namespace {

float measureText(const Element& e, float width) {
    // A portable estimate (the desktop renderer measures with its fonts and overrides this).
    const float charW = e.fontSize() * 0.5f;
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
    return float(lines) * e.fontSize() * 1.3f;
}

}  // namespace

TextMeasurer estimateTextHeight() { return measureText; }

namespace {

bool same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// It, or something it holds, was marked for layout since the last pass.
bool dirty(const Element& e) { return e.marks.layoutBelow || !e.layoutCache.valid; }

// How far around the view the layout keeps subtrees exact (room for shadows and a little scrolling).
constexpr float kViewMargin = 64;

bool meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w + kViewMargin && b.x - kViewMargin < a.x + a.w && a.y < b.y + b.h + kViewMargin &&
           b.y - kViewMargin < a.y + a.h;
}

// The part of the canvas the children of `e` can show in.
Rect viewInside(const Element& e, const Rect& view) {
    if (!e.scrollable()) return view;
    const float x0 = std::max(view.x, e.rect.x), y0 = std::max(view.y, e.rect.y);
    const float x1 = std::min(view.x + view.w, e.rect.x + e.rect.w), y1 = std::min(view.y + view.h, e.rect.y + e.rect.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Moves the children of `e` (laid out, unchanged) by (dx, dy) with what they hold: those that end up in
// view whole, those out of view alone (a row of a long list far from the screen), what they hold following
// when they come into view or change. Drawing and hit tests look no further than an extent out of view.
void moveChildren(Element& e, float dx, float dy, const Rect& view) {
    if (dx == 0 && dy == 0) return;
    const Rect inner = viewInside(e, view);
    for (auto& cp : e.children) {
        Element& c = *cp;
        Element::LayoutCache& lc = c.layoutCache;
        c.rect.x += dx;
        c.rect.y += dy;
        c.extent.x += dx;
        c.extent.y += dy;
        lc.lagX += dx;
        lc.lagY += dy;
        if (meets(c.extent, inner)) {
            const float lx = lc.lagX, ly = lc.lagY;
            lc.lagX = lc.lagY = 0;
            moveChildren(c, lx, ly, inner);
        }
    }
}

// Brings what an element holds to where it is now.
void catchUp(Element& e, const Rect& view) {
    Element::LayoutCache& lc = e.layoutCache;
    const float lx = lc.lagX, ly = lc.lagY;
    lc.lagX = lc.lagY = 0;
    moveChildren(e, lx, ly, view);
}

float widthIn(const Element& e, float parentW) { return e.stretchW() ? parentW - e.marginL() - e.marginR() : e.w(); }

float heightOf(Element& e, float width, const TextMeasurer& m);

// Where the rows of a long list lie: every row the template's size, in a column or a grid, from the top of
// the container's padded box.
struct RowPlaces {
    float w = 0, h = 0;          // a row's size
    float marginL = 0, marginT = 0;
    double pitch = 1;            // from one line of rows to the next
    std::size_t columns = 1;
    bool grid = false;

    RowPlaces(const Element& e, float width, const TextMeasurer& m) {
        Element& t = e.rows()->templ();
        const float inner = width - 2 * e.padding();
        grid = e.layout() == Layout::Grid;
        w = widthIn(t, inner);
        h = heightOf(t, w, m);
        if (grid) {
            const float step = w + e.spacing();
            if (step > 0)
                while (float(columns) * step + w <= inner + 0.5f) ++columns;
            pitch = double(h) + e.spacing();
        } else {
            marginL = t.marginL();
            marginT = t.marginT();
            pitch = double(h) + t.marginT() + t.marginB() + e.spacing();
        }
        if (pitch <= 0) pitch = 1;
    }
    // The height of `shown` rows with the container's padding.
    float height(std::size_t shown, float padding, float spacing) const {
        if (shown == 0) return 2 * padding;
        const std::size_t lines = grid ? (shown + columns - 1) / columns : shown;
        return float(double(lines) * pitch - spacing + 2 * padding);
    }
    // The rect of the row at `rank` among the shown ones, in a container whose rect is `box`.
    Rect at(std::size_t rank, const Element& row, const Element& e) const {
        const float pad = e.padding();
        const float boxX = e.rect.x + pad, boxW = e.rect.w - 2 * pad;
        const std::size_t line = grid ? rank / columns : rank;
        Rect r;
        r.w = w;
        r.h = h;
        if (grid) r.x = boxX + float(rank % columns) * (w + e.spacing());
        else r.x = row.stretchW() ? boxX + marginL : boxX + row.anchorX() * (boxW - w) + row.x();
        r.y = float(double(e.rect.y) + pad + double(line) * pitch + marginT);
        r.x += row.animDx();
        r.y += row.animDy();
        return r;
    }
};

float contentHeight(Element& e, float width, const TextMeasurer& m) {
    if (RowList* rows = e.rows()) return RowPlaces(e, width, m).height(rows->shownCount(), e.padding(), e.spacing());
    const float inner = width - 2 * e.padding();
    float total = 0;
    int shown = 0;
    if (e.layout() == Layout::Row) {
        for (auto& c : e.children)
            if (c->active()) total = std::max(total, heightOf(*c, widthIn(*c, inner), m) + c->marginT() + c->marginB());
        return total + 2 * e.padding();
    }
    if (e.layout() == Layout::Grid) {
        float rowH = 0, x = 0;
        for (auto& c : e.children) {
            if (!c->active()) continue;
            const float cw = widthIn(*c, inner), ch = heightOf(*c, cw, m);
            if (x > 0 && x + cw > inner + 0.5f) {
                total += rowH + e.spacing();
                x = 0;
                rowH = 0;
            }
            x += cw + e.spacing();
            rowH = std::max(rowH, ch);
        }
        return total + rowH + 2 * e.padding();
    }
    for (auto& c : e.children) {
        if (!c->active()) continue;
        total += heightOf(*c, widthIn(*c, inner), m) + c->marginT() + c->marginB();
        ++shown;
    }
    if (shown > 1) total += e.spacing() * float(shown - 1);
    return total + 2 * e.padding();
}

// Heights that depend on content are kept until the element or an active descendant changes.
float heightOf(Element& e, float width, const TextMeasurer& m) {
    const bool text = e.autoHeight() && e.hasText();
    if (!text && !e.fitContent()) return e.h();
    Element::LayoutCache& lc = e.layoutCache;
    if (!dirty(e) && lc.heightWidth == width) return lc.height;
    const float h = text ? std::max(e.h(), m(e, width) + 2 * e.padding()) : std::max(e.h(), contentHeight(e, width, m));
    lc.heightWidth = width;
    lc.height = h;
    return h;
}

void place(Element& e, const Rect& r, const Rect& view, const TextMeasurer& m);

void layoutChildren(Element& e, const Rect& view, const TextMeasurer& m) {
    const Rect inner = viewInside(e, view);
    // A scroll container's content is first placed from its top, so that the offset is kept within the
    // content before anything lands far away (where float positions lose their precision).
    const float pad = e.padding();
    const Rect box{e.rect.x + pad, e.rect.y + pad, e.rect.w - 2 * pad, e.rect.h - 2 * pad};
    const Layout layout = e.layout();
    const float spacing = e.spacing();
    std::vector<std::pair<Element*, Rect>> placed;
    placed.reserve(e.children.size());
    float cursor = 0, rowH = 0, x = 0;
    for (auto& cp : e.children) {
        Element& c = *cp;
        const float w = widthIn(c, box.w);
        float h = c.stretchH() && layout == Layout::None ? box.h - c.marginT() - c.marginB() : heightOf(c, w, m);
        Rect r;
        r.w = w;
        r.h = h;
        // A hidden child of an arrangement takes no room; it is laid out where the next one goes, so that
        // what changed while it was hidden is in place when it shows.
        const bool takesRoom = c.active() || layout == Layout::None;
        switch (layout) {
            case Layout::None:
                r.x = c.stretchW() ? box.x + c.marginL() : box.x + c.anchorX() * (box.w - w) + c.x();
                r.y = c.stretchH() ? box.y + c.marginT() : box.y + c.anchorY() * (box.h - h) + c.y();
                break;
            case Layout::Column:
                r.x = c.stretchW() ? box.x + c.marginL() : box.x + c.anchorX() * (box.w - w) + c.x();
                r.y = box.y + cursor + c.marginT();
                if (takesRoom) cursor += h + c.marginT() + c.marginB() + spacing;
                break;
            case Layout::Row:
                r.x = box.x + cursor + c.marginL();
                r.y = box.y + c.anchorY() * (box.h - h) + c.y();
                if (takesRoom) cursor += w + c.marginL() + c.marginR() + spacing;
                break;
            case Layout::Grid:
                if (takesRoom && x > 0 && x + w > box.w + 0.5f) {
                    cursor += rowH + spacing;
                    x = 0;
                    rowH = 0;
                }
                r.x = box.x + x;
                r.y = box.y + cursor;
                if (takesRoom) {
                    x += w + spacing;
                    rowH = std::max(rowH, h);
                }
                break;
        }
        r.x += c.animDx();
        r.y += c.animDy();
        placed.emplace_back(&c, r);
    }
    float offset = 0;
    if (e.scrollable()) {
        // Keep the scroll offset within the content.
        float bottom = 0;
        for (auto& [c, r] : placed)
            if (c->active()) bottom = std::max(bottom, r.y + r.h - e.rect.y);
        const float maxScroll = std::max(0.f, bottom + pad - e.rect.h);
        e.setScrollY(std::clamp(e.scrollY(), 0.f, maxScroll));
        offset = e.scrollY();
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

// A long list's container: the rows of the entries in and near the view are made (or recycled from those
// that left it), and every row that exists is placed where it lies in the whole list.
void placeRows(Element& e, const Rect& r, const Rect& view, const TextMeasurer& m) {
    Element::LayoutCache& lc = e.layoutCache;
    RowList& rows = *e.rows();
    // Each row is placed where it lies, from wherever it was: none lags behind the container.
    lc.lagX = lc.lagY = 0;
    const Rect wasRect = e.rect, wasExtent = e.extent;
    e.rect = r;
    const RowPlaces places(e, r.w, m);
    const float near = std::max(RowList::kNearView, view.h / 2);
    const double top = double(view.y) - near - (double(e.rect.y) + e.padding());
    const double bottom = double(view.y) + view.h + near - (double(e.rect.y) + e.padding());
    if (bottom > 0 && view.w > 0) {
        const double firstLine = std::max(0.0, std::floor(top / places.pitch));
        const double endLine = std::floor(bottom / places.pitch) + 1;
        const std::size_t perLine = places.grid ? places.columns : 1;
        rows.showRanks(std::size_t(firstLine) * perLine, std::size_t(std::min(endLine, 1e15)) * perLine);
    } else {
        rows.showRanks(0, 0);
    }
    e.extent = e.rect;
    for (auto& [entry, row] : rows.rows()) {
        place(*row, places.at(rows.rankOf(entry), *row, e), view, m);
        if (row->active()) unite(e.extent, row->extent);
    }
    if (!lc.valid || !same(wasRect, e.rect) || !same(wasExtent, e.extent)) e.mark(Change::Subtree);
    lc.valid = true;
    e.marks.layout = e.marks.layoutBelow = false;
}

// Lays out what was marked beneath this element, and the element itself when it is marked or its place
// changed. What ends up elsewhere is marked for drawing.
void place(Element& e, const Rect& r, const Rect& view, const TextMeasurer& m) {
    if (e.rows()) {
        placeRows(e, r, view, m);
        return;
    }
    Element::LayoutCache& lc = e.layoutCache;
    if (!dirty(e)) {
        // Nothing of the subtree changed: it stays, or moves as a whole. Out of view (a row of a long list
        // far from the screen) it moves alone, and what it holds follows when it comes into view or
        // changes; drawing and hit tests look no further than its extent there.
        const float dx = r.x - e.rect.x, dy = r.y - e.rect.y;
        if (r.w == e.rect.w && r.h == e.rect.h) {
            e.rect = r;
            e.extent.x += dx;
            e.extent.y += dy;
            lc.lagX += dx;
            lc.lagY += dy;
            if (meets(e.extent, view)) catchUp(e, view);
            if (dx != 0 || dy != 0) e.mark(Change::Subtree);
            return;
        }
    }
    catchUp(e, view);
    const Rect wasRect = e.rect, wasExtent = e.extent;
    e.rect = r;
    layoutChildren(e, view, m);
    e.extent = e.rect;
    if (!e.scrollable())
        for (auto& c : e.children)
            if (c->active()) unite(e.extent, c->extent);
    // The pieces of a particle effect fly anywhere, every frame, with no layout in between.
    if (e.particles()) unite(e.extent, Rect{0, 0, kCanvasWidth, kCanvasHeight});
    if (!lc.valid || !same(wasRect, e.rect) || !same(wasExtent, e.extent)) e.mark(Change::Subtree);
    lc.valid = true;
    e.marks.layout = e.marks.layoutBelow = false;
}

void markAll(Element& e) {
    e.marks.layout = e.marks.layoutBelow = true;
    e.layoutCache.heightWidth = -1;
    for (auto& c : e.children) markAll(*c);
}

}  // namespace

void layoutTree(Element& root, const TextMeasurer& m) {
    if (!dirty(root)) return;
    const Rect canvas{0, 0, kCanvasWidth, kCanvasHeight};
    place(root, canvas, canvas, m);
}

void invalidateLayout(Element& root) { markAll(root); }

void Player::layout() {
    if (sceneRoot_) layoutTree(*sceneRoot_, textMeasurer_);
}

}  // namespace quorane
