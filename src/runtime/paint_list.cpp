/*
 * Turns a laid-out element tree into a flat run of drawing commands by one depth-first walk, and
 * holds the rectangle and transform arithmetic that walk leans on. buildPaintList resets the list
 * and starts a Builder at the root; each element narrows the transform, alpha and clip it was
 * given, records its place, emits its own looks and then hands those values to its children.
 * Scroll containers and translucent groups bracket their content with a push and a pop, and the
 * push learns where its pop stands once the content is out. Commands point into the list by index
 * (their element, their particles, their matching pop), so the order in which things are appended
 * matters throughout.
 */
#include "runtime/paint_list.h"

#include <algorithm>
#include <cmath>

#include "platform/touch.h"
#include "runtime/particles.h"

namespace quorane {

bool intersect(const PaintRect& a, const PaintRect& b, PaintRect& out) {
    if (a.empty() || b.empty()) {
        out = {};
        return false;
    }
    // Rectangles that lie apart give a zero or negative size here, which empty() counts as empty.
    // Touching edges do not meet: x 0 to 10 and x 10 to 20 give a width of 0.
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = {x0, y0, x1 - x0, y1 - y0};
    return !out.empty();
}

bool meets(const PaintRect& a, const PaintRect& b) {
    PaintRect r;
    return intersect(a, b, r);
}

PaintRect unite(const PaintRect& a, const PaintRect& b) {
    // An empty rectangle must not lend its position, or a default one at 0, 0 would pull the
    // bounds to the origin. This lets callers start from an empty rectangle and unite into it.
    if (a.empty()) return b.empty() ? PaintRect{} : b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

int shadowBlur(float scale) {
    // Never below 2 pixels, however small the scale: 0.5 gives 8, and 0.1 gives 1.6, which is
    // raised to 2.
    return std::max(2, int(std::lround(kShadowBlur * scale)));
}

int shadowDrop(float scale) {
    return int(std::lround(kShadowDrop * scale));
}

PaintRect shadowBounds(const PaintRect& r, float scale) {
    // The margin is twice the blur on each side, and the whole box then moves down by the drop. At
    // scale 1 a 100 by 50 panel at 10, 10 gives a margin of 32, so the shadow box is at -22, -15
    // and measures 164 by 114.
    const int m = 2 * shadowBlur(scale);
    return {r.x - m, r.y - m + shadowDrop(scale), r.w + 2 * m, r.h + 2 * m};
}

FontFamily familyOf(const std::string& font) {
    if (font == "serif") return FontFamily::Serif;
    if (font == "icons") return FontFamily::Icons;
    return FontFamily::Sans;
}

PaintRect PaintTransform::pixels(const Rect& r) const {
    // The edges are rounded, not the size, so that neighbours sharing an edge leave no gap and no
    // overlap. At scale 1, spans 0 to 10.4 and 10.4 to 20.8 become 0 to 10 and 10 to 21.
    const int x0 = int(std::lround(x(r.x))), y0 = int(std::lround(y(r.y)));
    const int x1 = int(std::lround(x(r.x + r.w))), y1 = int(std::lround(y(r.y + r.h)));
    return {x0, y0, x1 - x0, y1 - y0};
}

PaintTransform PaintTransform::scaledFor(const Element& e) const {
    const float kx = e.scaleX() * e.animScale(), ky = e.scaleY() * e.animScale();
    if (kx == 1 && ky == 1) return *this;
    const float cx = e.rect.x + e.rect.w / 2, cy = e.rect.y + e.rect.h / 2;
    // The shift keeps the element's centre where the parent put it. With a parent scale of 1, kx 2
    // and a centre at 50, the shift is -50: 50 stays at 50 while 40 moves to 30.
    return {sx * kx, sy * ky, sx * (cx - cx * kx) + tx, sy * (cy - cy * ky) + ty};
}

const std::string& shownText(const Element& e) { return e.isInput() && e.text().empty() ? e.placeholder() : e.text(); }

TextStyle measuredStyle(const Element& e, float width) {
    TextStyle st;
    st.family = familyOf(e.font());
    st.bold = e.bold();
    st.italic = e.italic();
    st.size = e.fontSize();
    st.wrap = e.wrap();
    // Padding is taken from both sides, so 100 with a padding of 8 leaves 84; the floor of 1 keeps
    // the width positive when the padding is larger than the box. Sizes stay in canvas pixels
    // here, unlike the style made for drawing, so `scale` keeps its default of 1.
    st.width = std::max(1.f, width - 2 * e.padding());
    st.align = e.hAlign();
    st.rich = !e.isInput();
    return st;
}

void PaintList::clear() {
    // The three go together, since commands index particles and elements, and entries index
    // commands. Scale and canvas are left for buildPaintList to set.
    commands.clear();
    particles.clear();
    elements.clear();
}

namespace {

using Xf = PaintTransform;

// Anywhere: a text's guess when its element was never laid out.
constexpr PaintRect kEverywhere{-(1 << 28), -(1 << 28), 1 << 29, 1 << 29};


// Walks the tree in drawing order. Every element that shows at all in view gets its place in
// `elements`, also inside a group that draws nothing (`silent`), so that places stay those of a walk
// that draws everything.
class Builder {
public:
    // Options and list are held by reference and must outlive the builder.
    Builder(const PaintOptions& options, const PaintSettings& settings, PaintList& out)
        : options_(options), scale_(settings.scale), layerDepth_(settings.layerDepth), out_(out) {}

    void element(const Element& e, const Xf& parent, float alpha, const PaintRect& clip, bool silent) {
        if (!e.active() || e.destroyed) return;
        // The element's own alpha is kept apart from the inherited one, because a layer applies it
        // once to the whole group instead of to each child.
        const float own = e.alpha() * e.animAlpha();
        const float a = alpha * own;
        if (a <= 0.002f) return;
        const Xf xf = parent.scaledFor(e);  // its children scale with it
        if (xf.sx <= 0.001f || xf.sy <= 0.001f) return;
        // A laid-out subtree away from the clip draws nothing there.
        if (e.layoutCache.valid && !meets(ink(e, xf), clip)) return;
        // The entry goes in before any command, so firstCommand is the index the next command will
        // get. An element that emits nothing still has an entry, pointing at whatever follows.
        element_ = std::uint32_t(out_.elements.size());
        out_.elements.push_back({&e, out_.commands.size()});
        // A group gets the inherited alpha, not `a`, since its layer blends at `own`: inherited
        // 0.5 and own 0.5 draw the content at 0.5 and the layer at 0.5, 0.25 in all. If group()
        // declines, the subtree is drawn straight at `a`, the same 0.25 on each piece.
        if (!silent && own < 0.995f && !e.children.empty() && group(e, xf, alpha, own, clip)) return;
        subtree(e, xf, a, clip, silent);
    }

private:
    PaintRect ink(const Element& e, const Xf& xf) const {
        const Rect& x = e.extent;
        // The margin is added in canvas pixels before mapping, so it grows and shrinks with the
        // transform.
        return xf.pixels({x.x - kInkMargin, x.y - kInkMargin, x.w + 2 * kInkMargin, x.h + 2 * kInkMargin});
    }

    void subtree(const Element& e, const Xf& xf, float a, const PaintRect& clip, bool silent) {
        // The children overwrite element_, so the place is kept here for the clip's push and pop
        // to name this container.
        const std::uint32_t self = element_;
        if (!silent) own(e, xf, a, clip);
        if (e.children.empty()) return;
        PaintRect inner = clip;
        std::size_t push = 0;
        if (e.scrollable()) {
            const PaintRect r = xf.pixels(e.rect);
            // With no visible part of the container, its children are not walked and get no
            // entries. Its own looks are already emitted by then, as they may reach beyond the
            // rectangle.
            if (!intersect(r, clip, inner)) return;
            // The command carries the container's full rectangle; `inner`, cut by the clips
            // around, serves to skip children out of view.
            if (!silent) push = emit(self, PaintCommand::Op::PushClip, r, PaintClip{r, 0});
        }
        for (const auto& c : e.children) element(*c, xf, a, inner, silent);
        if (e.scrollable() && !silent) close<PaintClip>(push, self, PaintCommand::Op::PopClip);
    }

    // A group with an alpha of its own, drawn on a layer; false where no layer can be had (drawn straight).
    bool group(const Element& e, const Xf& xf, float alpha, float groupAlpha, const PaintRect& clip) {
        // depth_ counts the layers open now, so a limit of 0 refuses the first group already.
        if (depth_ >= layerDepth_) return false;
        const std::uint32_t self = element_;
        PaintRect area;
        bool any = false;
        bounds(e, xf, area, any);
        PaintRect region;
        // The subtree is still walked silently, so its elements take their places and later ones
        // keep theirs.
        if (!any || !intersect(area, clip, region)) {
            subtree(e, xf, alpha, clip, true);  // nothing of it shows
            return true;
        }
        // The command's bounds are the visible part, while the layer records the group's whole
        // area.
        const std::size_t push = emit(self, PaintCommand::Op::PushLayer, region, PaintLayer{area, groupAlpha, 0});
        // Raised just around the content, so groups side by side do not count against each other;
        // only nested ones do.
        ++depth_;
        subtree(e, xf, alpha, clip, false);
        --depth_;
        close<PaintLayer>(push, self, PaintCommand::Op::PopLayer);
        return true;
    }

    template <typename T>
    std::size_t emit(std::uint32_t element, PaintCommand::Op op, const PaintRect& bounds, T data) {
        // The command is complete, with its own copy of the bounds, before the vector grows. That
        // matters to close(), which passes bounds living inside this same vector. The result is an
        // index because a reference would not survive later growth.
        out_.commands.push_back(PaintCommand{op, element, bounds, std::move(data)});
        return out_.commands.size() - 1;
    }

    template <typename T>
    void close(std::size_t push, std::uint32_t element, PaintCommand::Op op) {
        // The size before the pop is added is the pop's own index: a push at 3 with content at 4
        // and 5 gets an end of 6. T must be the type the push was emitted with, or std::get
        // throws.
        std::get<T>(out_.commands[push].data).end = out_.commands.size();
        emit(element, op, out_.commands[push].bounds, PaintPop{});
    }

    // The pixels a subtree may touch (its rectangles, with room for shadows).
    void bounds(const Element& e, const Xf& parent, PaintRect& out, bool& any) const {
        if (!e.active() || e.destroyed) return;
        const Xf xf = parent.scaledFor(e);
        PaintRect r = xf.pixels(e.rect);
        if (e.shadow()) {
            // The shadow's size follows the output scale, not the element's animated one, as in
            // addPanel. The same margin on all sides also covers the drop: 39 pixels at scale 1,
            // and 19.5 rounded up to 20 at scale 0.5.
            const int m = int(std::ceil((2 * kShadowBlur + kShadowDrop) * scale_));
            r = {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
        }
        if (e.particles()) r = unite(r, particleBounds(e, xf));
        if (!r.empty()) {
            // `any` tells whether `out` holds something yet; the caller starts it at false and the
            // recursion shares it.
            out = any ? unite(out, r) : r;
            any = true;
        }
        if (e.scrollable()) return;  // its content stays inside it
        for (const auto& c : e.children) bounds(*c, xf, out, any);
    }

    // The pixels a particle effect's pieces cover, which may fly far outside the element's rectangle.
    static PaintRect particleBounds(const Element& e, const Xf& xf) {
        PaintRect r;
        for (const Particle& p : e.particles()->particles()) {
            // The reach is the longer full side rather than half of it, which leaves room for any
            // turn. Size 8 with stretch 2 at scale 1 reaches 16, while the half diagonal of a 16
            // by 8 piece is about 9.
            const int reach = int(std::ceil(p.size * std::max(1.f, p.stretch) * std::max(xf.sx, xf.sy)));
            r = unite(r, {int(xf.x(e.rect.x + p.x)) - reach, int(xf.y(e.rect.y + p.y)) - reach, 2 * reach, 2 * reach});
        }
        return r;
    }

    // The element's own looks: shadow, fill, picture or bar, border, then its text and particles.
    void own(const Element& e, const Xf& xf, float alpha, const PaintRect& clip) {
        const PaintRect r = xf.pixels(e.rect);
        // The smaller axis scale sizes radius and border, so they stay even when the element is
        // stretched unevenly.
        const float s = std::min(xf.sx, xf.sy);
        const int radius = int(std::lround(e.radius() * s));
        // Only the box looks depend on the rectangle being in view; text and particles may lie
        // outside it and make their own tests below.
        if (!r.empty() && meets(r, clip)) {
            PaintPanel panel;
            panel.rect = r;
            panel.radius = radius;
            panel.alpha = alpha;
            const bool solid = e.color().a > 0.002f || e.isProgress();
            if (e.shadow() && solid) {
                panel.shadow = true;
                // The fill hides the shadow only if it is whole and opaque after the inherited
                // alpha: an opaque colour at alpha 0.5 does not count, nor does a fill stopped at
                // half.
                panel.shadowCovered = !e.isProgress() && !e.picture() && e.sprite().empty() && e.color().a * alpha >= 0.999f &&
                                      !(e.hasFill() && e.fillMethod() != FillMethod::None && e.fill() < 0.9999f);
                panel.shadowAlpha = alpha * std::min(1.f, e.isProgress() ? 1.f : e.color().a);
            }
            // Kept separate because a bar or picture must come between the panel and its border. A
            // plain element folds it into its one panel further down.
            PaintPanel border;
            if (e.borderWidth() > 0 && e.borderColor().a > 0) {
                border.rect = r;
                border.radius = radius;
                border.alpha = alpha;
                // At least one pixel, so a thin border survives small scales: 0.3 would round to
                // 0.
                border.borderWidth = std::max(1, int(std::lround(e.borderWidth() * s)));
                border.borderColor = e.borderColor();
            }
            if (e.isProgress()) {
                panel.filled = true;
                panel.color = e.color();
                addPanel(panel);
                // The bar is a cut of the already rounded rectangle, so it never passes the
                // track's right edge: 0.25 of 200 pixels is 50.
                const int w = int(std::lround(float(r.w) * std::clamp(e.value(), 0.f, 1.f)));
                if (w > 0) {
                    PaintPanel bar;
                    bar.rect = {r.x, r.y, w, r.h};
                    bar.radius = radius;
                    bar.alpha = alpha;
                    bar.filled = true;
                    bar.color = e.barColor();
                    addPanel(bar);
                }
                addPanel(border);
            } else if (e.picture() || !e.sprite().empty()) {
                // This panel has no fill, so it is emitted just for a shadow; the colour tints the
                // picture instead.
                addPanel(panel);
                picture(e, xf, alpha);
                addPanel(border);
            } else {
                if (e.color().a > 0.002f) {
                    panel.filled = true;
                    panel.color = e.color();
                    if (e.hasFill() && e.fillMethod() != FillMethod::None && e.fill() < 0.9999f) {
                        panel.fillMethod = e.fillMethod();
                        panel.fillAmount = e.fill();
                    }
                }
                panel.borderWidth = border.borderWidth;
                panel.borderColor = border.borderColor;
                addPanel(panel);
            }
        }
        if (e.hasText() || e.isInput()) text(e, xf, alpha, clip);
        if (e.particles() && e.particles()->alive() > 0) particles(e, xf, alpha, clip);
    }

    void addPanel(const PaintPanel& p) {
        // Panels with nothing to show are dropped here, which lets callers pass an unused border
        // or shadow panel without testing it.
        if (!p.filled && !p.shadow && p.borderWidth <= 0) return;
        const PaintRect bounds = p.shadow ? unite(p.rect, shadowBounds(p.rect, scale_)) : p.rect;
        emit(element_, PaintCommand::Op::Panel, bounds, p);
    }

    void picture(const Element& e, const Xf& xf, float alpha) {
        PaintPicture p;
        if (e.picture()) {
            p.source = PaintPicture::Source::Raw;
            p.picture = e.picture();
        } else if (e.sprite().rfind("icon:", 0) == 0) {
            // Icons are made at the size they show at, whatever their animated scale.
            p.source = PaintPicture::Source::Icon;
            // Drops the five characters of the prefix: "icon:star" becomes "star".
            p.name = e.sprite().substr(5);
            p.iconPixels = int(std::lround(std::min(e.rect.w, e.rect.h) * scale_));
        } else {
            p.name = e.sprite();
        }
        // The place stays fractional, unlike a panel's, so a moving picture is not tied to whole
        // pixels by the list.
        p.x = xf.x(e.rect.x);
        p.y = xf.y(e.rect.y);
        p.w = e.rect.w * xf.sx;
        p.h = e.rect.h * xf.sy;
        p.preserveAspect = e.preserveAspect();
        p.color = e.color();
        p.alpha = alpha;
        p.fillMethod = e.hasFill() ? e.fillMethod() : FillMethod::None;
        p.fillAmount = e.fill();
        // Rounded outwards with a pixel to spare: x 10.6 and width 20.2 give 9 to 33 around a
        // picture from 10.6 to 30.8.
        const PaintRect bounds{int(std::floor(p.x)) - 1, int(std::floor(p.y)) - 1, int(std::ceil(p.w)) + 3,
                               int(std::ceil(p.h)) + 3};
        emit(element_, PaintCommand::Op::Picture, bounds, std::move(p));
    }

    void text(const Element& e, const Xf& xf, float alpha, const PaintRect& clip) {
        const bool focused = options_.focused == &e;
        const bool placeholder = e.isInput() && e.text().empty();
        const std::string& shown = shownText(e);
        // A focused field goes on even when empty, since its caret has to be drawn.
        if (shown.empty() && !focused) return;
        PaintRect field;
        if (e.isInput() && !intersect(xf.pixels(e.rect), clip, field)) return;
        PaintText t;
        t.text = shown;
        t.style.family = familyOf(e.font());
        t.style.bold = e.bold();
        t.style.italic = e.italic();
        // Size and wrap width use the output scale alone, so an animated scale does not change
        // where lines break; kx and ky carry the rest. At output scale 2 and element scale 1.5, a
        // size of 20 is laid out at 40 and stretched by 1.5.
        t.style.size = e.fontSize() * scale_;
        t.style.wrap = e.wrap() && (!e.isInput() || e.multiline());
        t.style.width = std::max(1.f, (e.rect.w - 2 * e.padding()) * scale_);
        t.style.align = e.hAlign();
        t.style.rich = !e.isInput();
        t.style.scale = scale_;
        t.color = e.textColor();
        if (placeholder) t.color.a *= 0.45f;
        t.alpha = alpha;
        // The block's box in output pixels; an animated scale stretches the laid-out block.
        t.kx = xf.sx / scale_;
        t.ky = xf.sy / scale_;
        t.x = xf.x(e.rect.x + e.padding());
        t.y = xf.y(e.rect.y + e.padding());
        t.w = std::max(0.f, e.rect.w - 2 * e.padding()) * xf.sx;
        t.h = std::max(0.f, e.rect.h - 2 * e.padding()) * xf.sy;
        t.alignX = e.hAlign() == HAlign::Center ? 0.5f : e.hAlign() == HAlign::Right ? 1.f : 0.f;
        const VAlign va = e.isInput() && e.multiline() ? VAlign::Top : e.vAlign();
        t.alignY = va == VAlign::Middle ? 0.5f : va == VAlign::Bottom ? 1.f : 0.f;
        t.placeholder = placeholder;
        t.multiline = e.multiline();
        t.focused = focused;
        if (focused) {
            // Clamped against the real text, not the placeholder, so the caret is at 0 while a
            // placeholder shows.
            t.caret = std::min(options_.caret, e.text().size());
            t.caretVisible = options_.caretVisible;
            t.caretWidth = std::max(2.f, std::round(3 * xf.sx));
            t.caretMargin = 6 * xf.sx;
            t.caretColor = e.textColor();
            if (!placeholder && options_.selectionFrom < options_.selectionTo) {
                // The end is clamped first because the start is then held to it: 3 to 9 in a text
                // of 5 bytes becomes 3 to 5.
                t.selectionTo = std::min(options_.selectionTo, e.text().size());
                t.selectionFrom = std::min(options_.selectionFrom, t.selectionTo);
                t.selected = true;
            }
        }
        // A field draws within its own box; a text may run a little over its box.
        const PaintRect bounds = e.isInput() ? field : e.layoutCache.valid ? ink(e, xf) : kEverywhere;
        std::size_t push = 0;
        // The clip holds the whole field while the bounds are its visible part. Push, text and pop
        // are emitted in a row, so the clip encloses nothing else.
        if (e.isInput()) push = emit(element_, PaintCommand::Op::PushClip, field, PaintClip{xf.pixels(e.rect), 0});
        emit(element_, PaintCommand::Op::Text, bounds, std::move(t));
        if (e.isInput()) close<PaintClip>(push, element_, PaintCommand::Op::PopClip);
    }

    // Each piece is one small shape, tinted, turned and scaled; pieces outside the clip are left out.
    void particles(const Element& e, const Xf& xf, float alpha, const PaintRect& clip) {
        const ParticleEmitter& emitter = *e.particles();
        const ParticleSettings& ps = emitter.settings();
        const float s = std::min(xf.sx, xf.sy);
        PaintParticles pieces;
        pieces.circles = ps.shape == ParticleSettings::Shape::Circle;
        // Taken before any piece is added; nothing else appends to the shared array during the
        // loop, so first and count describe one unbroken run.
        pieces.first = out_.particles.size();
        PaintRect bounds;
        for (const Particle& p : emitter.particles()) {
            const float a = alpha * p.color.a * p.opacity(ps.fade);
            if (a <= 0.002f) continue;
            // Pieces are kept at least a pixel wide and high, so tiny ones do not vanish.
            const float w = std::max(1.f, p.size * p.stretch * s), h = std::max(1.f, p.size * s);
            const float cx = xf.x(e.rect.x + p.x), cy = xf.y(e.rect.y + p.y);
            const float reach = std::max(w, h);
            if (cx + reach < float(clip.x) || cy + reach < float(clip.y) || cx - reach > float(clip.x + clip.w) ||
                cy - reach > float(clip.y + clip.h))
                continue;
            out_.particles.push_back({cx, cy, w, h, p.angle, p.color, a});
            bounds = unite(bounds, {int(std::floor(cx - reach)) - 1, int(std::floor(cy - reach)) - 1,
                                    int(std::ceil(2 * reach)) + 3, int(std::ceil(2 * reach)) + 3});
        }
        // Counts the pieces that passed the alpha and clip tests; if none did, no command is made.
        pieces.count = out_.particles.size() - pieces.first;
        if (pieces.count) emit(element_, PaintCommand::Op::Particles, bounds, pieces);
    }

    const PaintOptions& options_;
    float scale_;
    int layerDepth_;
    PaintList& out_;
    int depth_ = 0;
    std::uint32_t element_ = 0;  // the element whose commands are being made
};

}  // namespace

void buildPaintList(const Element& root, const PaintOptions& options, const PaintSettings& settings, PaintList& out) {
    // Must come before the walk, as places and command indexes are taken from the current sizes
    // and have to start at 0.
    out.clear();
    out.scale = settings.scale;
    out.canvas = {0, 0, int(std::lround(kCanvasWidth * settings.scale)), int(std::lround(kCanvasHeight * settings.scale))};
    Builder builder(options, settings, out);
    // The root starts from the plain output scale, full alpha and the canvas as its clip, so
    // subtrees known to lie outside the canvas are skipped.
    builder.element(root, Xf{settings.scale, settings.scale, 0, 0}, 1, out.canvas, false);
}

}  // namespace quorane
