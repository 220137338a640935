/*
 * Turns paint lists into JSON that the page draws on its canvas, and asks the page for text
 * heights. A drawing pass goes from the list and its changed areas through `encode`, which keeps
 * the commands that touch an area, to one synchronous call into the page; `takeEdgesWhole` can
 * widen the areas beforehand. Checking uses the same encoding with the full canvas as its single
 * area. All calls go through the page's `Module.quorane` object, which must exist before any of
 * them runs.
 */
#include "backends/web/canvas_rasteriser.h"

#include <emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "runtime/paint_changes.h"

namespace quorane::backend {
namespace {

EM_JS(double, quoranePageScale, (), { return Module.quorane.scale(); });
EM_JS(int, quoraneWantsDrawing, (), {
    const asked = Module.quorane.redraw;
    Module.quorane.redraw = false;
    return asked ? 1 : 0;
});
EM_JS(int, quoraneChecksDrawing, (), { return Module.quorane.checkDrawing ? 1 : 0; });
EM_JS(void, quoraneDraw, (const char* json), { Module.quorane.draw(UTF8ToString(json)); });
EM_JS(void, quoraneCheck, (const char* json), { Module.quorane.check(UTF8ToString(json)); });
EM_JS(double, quoraneMeasure, (const char* text, const char* style), {
    return Module.quorane.measure(UTF8ToString(text), UTF8ToString(style));
});

using nlohmann::json;

json colour(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
json rect(const PaintRect& r) { return json::array({r.x, r.y, r.w, r.h}); }

// Drawing and measuring both send this form, so a text is measured with the same style fields it
// is drawn with.
json style(const TextStyle& st) {
    return {{"f", int(st.family)}, {"b", st.bold},      {"i", st.italic}, {"s", st.size},
            {"wr", st.wrap},       {"w", st.width},     {"al", int(st.align)}, {"r", st.rich},
            {"sc", st.scale}};
}

}  // namespace

float CanvasRasteriser::pageScale() { return float(quoranePageScale()); }

bool CanvasRasteriser::pageWantsDrawing() { return quoraneWantsDrawing() != 0; }

bool CanvasRasteriser::pageChecksDrawing() { return quoraneChecksDrawing() != 0; }

void CanvasRasteriser::takeEdgesWhole(const PaintList& list, std::vector<PaintRect>& areas) {
    // Compared with the corner's squared size below. For a 1920 by 1080 canvas this is 129600, so
    // corner sizes up to 360 are taken whole and 361 is left cut. The 64-bit product avoids
    // overflow on large canvases.
    const std::int64_t large = std::int64_t(list.canvas.w) * std::int64_t(list.canvas.h) / 16;
    std::vector<PaintRect> shapes;  // the pixels an area should not cut
    for (const PaintCommand& c : list.commands) {
        if (c.op != PaintCommand::Op::Panel) continue;
        const PaintPanel& p = c.panel();
        if (p.shadow && p.shadowAlpha > 0) shapes.push_back(c.bounds);
        // The radius cannot exceed half of either side; one pixel more covers the smoothed edge. A
        // 100 by 40 panel with radius 30 gives min(30, 50, 20) + 1 = 21.
        const int r = std::min({p.radius, p.rect.w / 2, p.rect.h / 2}) + 1;
        if (p.radius <= 0 || std::int64_t(r) * r > large) continue;
        const PaintRect& b = p.rect;
        // Each square reaches one pixel outside the panel. With x = 10, width 100 and r = 21, the
        // left squares start at 9 and the right ones at 89, each 22 wide.
        for (const PaintRect& corner : {PaintRect{b.x - 1, b.y - 1, r + 1, r + 1},
                                        PaintRect{b.x + b.w - r, b.y - 1, r + 1, r + 1},
                                        PaintRect{b.x - 1, b.y + b.h - r, r + 1, r + 1},
                                        PaintRect{b.x + b.w - r, b.y + b.h - r, r + 1, r + 1}})
            shapes.push_back(corner);
    }
    // Repeated until a pass changes nothing, because an area grown to hold one shape may now cut
    // another that was checked earlier.
    for (bool grew = !areas.empty(); grew;) {
        grew = false;
        for (const PaintRect& shape : shapes) {
            PaintRect inside;
            // Only the part on the canvas counts, so a shadow reaching past the border does not
            // pull an area outside.
            if (!intersect(shape, list.canvas, inside)) continue;
            for (PaintRect& a : areas) {
                if (!meets(a, inside)) continue;
                const PaintRect both = unite(a, inside);
                // An area that already holds the shape must not count as growth, or the loop would
                // never end.
                if (both == a) continue;
                a = both;
                grew = true;
            }
        }
        if (grew) PaintChanges::merge(areas, list.canvas, areas.size());
    }
}

std::string CanvasRasteriser::picturePath(const std::string& name) {
    // Misses are kept too, as empty paths, so a name that has no file is not searched for at every
    // drawing.
    if (auto it = paths_.find(name); it != paths_.end()) return it->second;
    std::string path = resources_.locate(name, {".png", ".jpg", ".jpeg", ""}).value_or("");
    paths_.emplace(name, path);
    return path;
}

std::string CanvasRasteriser::encode(const PaintList& list, const std::vector<PaintRect>& areas) {
    const auto touches = [&](const PaintRect& r) {
        return std::any_of(areas.begin(), areas.end(), [&](const PaintRect& a) { return meets(r, a); });
    };
    json commands = json::array();
    json particles = json::array();
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
        const PaintCommand& c = list.commands[i];
        if (!touches(c.bounds)) {
            // A clip or layer away from every area goes with all it holds, up to its pop.
            if (c.op == PaintCommand::Op::PushClip) i = std::max(i, c.clip().end);
            // `end` is the index to jump to, and the loop's own increment then moves past it: a
            // push at 4 with end 9 continues at 10. The max keeps the index from going backwards.
            if (c.op == PaintCommand::Op::PushLayer) i = std::max(i, c.layer().end);
            // Pops are sent whatever their bounds, since a pop reached here belongs to a push that
            // was sent; dropping it would leave the page's clips and layers unbalanced.
            if (c.op != PaintCommand::Op::PopClip && c.op != PaintCommand::Op::PopLayer) continue;
        }
        json d;
        switch (c.op) {
        case PaintCommand::Op::Panel: {
            const PaintPanel& p = c.panel();
            const int blur = shadowBlur(list.scale), drop = shadowDrop(list.scale);
            d = {{"r", rect(p.rect)}, {"rad", p.radius}, {"a", p.alpha},        {"f", p.filled},
                 {"c", colour(p.color)}, {"fm", int(p.fillMethod)}, {"fa", p.fillAmount},
                 {"sh", p.shadow}, {"sa", p.shadowAlpha}, {"sc", p.shadowCovered}, {"blur", blur},
                 {"drop", drop}, {"bw", p.borderWidth}, {"bc", colour(p.borderColor)}};
            break;
        }
        case PaintCommand::Op::Picture: {
            const PaintPicture& p = c.picture();
            d = {{"src", int(p.source)}, {"name", p.name}, {"px", p.iconPixels}, {"x", p.x}, {"y", p.y},
                 {"w", p.w}, {"h", p.h}, {"pa", p.preserveAspect}, {"c", colour(p.color)}, {"a", p.alpha},
                 {"fm", int(p.fillMethod)}, {"fa", p.fillAmount}};
            if (p.source == PaintPicture::Source::Sprite) d["path"] = picturePath(p.name);
            if (p.source == PaintPicture::Source::Raw && p.picture && !p.picture->pixels.empty()) {
                // The page reads the pixels where they are; the address and size tell one picture from another.
                d["ptr"] = reinterpret_cast<std::uintptr_t>(p.picture->pixels.data());
                d["pw"] = p.picture->width;
                d["ph"] = p.picture->height;
                d["gen"] = reinterpret_cast<std::uintptr_t>(p.picture.get());
            } else if (p.source == PaintPicture::Source::Raw) {
                // A raw picture without pixels has nothing to show; this continues the command
                // loop, so the whole command is left out.
                continue;
            }
            break;
        }
        case PaintCommand::Op::Text: {
            const PaintText& t = c.text();
            d = {{"text", t.text}, {"st", style(t.style)}, {"c", colour(t.color)}, {"a", t.alpha},
                 {"x", t.x}, {"y", t.y}, {"w", t.w}, {"h", t.h}, {"kx", t.kx}, {"ky", t.ky},
                 {"ax", t.alignX}, {"ay", t.alignY}, {"foc", t.focused}, {"cv", t.caretVisible},
                 {"cw", t.caretWidth}, {"cc", colour(t.caretColor)}};
            break;
        }
        case PaintCommand::Op::Particles: {
            const PaintParticles& ps = c.particles();
            // "first" indexes the JSON's own particle array, not the list's, because particles of
            // skipped commands are not copied. If the list's first 40 particles were skipped, a
            // command starting at 40 is sent with 0. It must be read before the loop below
            // appends.
            d = {{"circles", ps.circles}, {"first", particles.size()}, {"count", ps.count}};
            for (std::size_t k = ps.first; k < ps.first + ps.count && k < list.particles.size(); ++k) {
                const PaintParticle& p = list.particles[k];
                particles.push_back({p.cx, p.cy, p.w, p.h, p.angle, colour(p.color), p.alpha});
            }
            break;
        }
        case PaintCommand::Op::PushClip:
            d = {{"r", rect(c.clip().rect)}};
            break;
        case PaintCommand::Op::PushLayer:
            d = {{"a", c.layer().alpha}};
            break;
        case PaintCommand::Op::PopClip:
        case PaintCommand::Op::PopLayer:
            // Pops carry no data, but get an empty object so that each command has the same three
            // fields.
            d = json::object();
            break;
        }
        // The operation travels as its enum value, as do sources, fill methods and alignments, so
        // reordering those enums changes what the page receives.
        commands.push_back({{"op", int(c.op)}, {"b", rect(c.bounds)}, {"d", std::move(d)}});
    }
    json shown = json::array();
    for (const PaintRect& a : areas) shown.push_back(rect(a));
    // Invalid UTF-8 in a text or name is replaced by U+FFFD; the default handler would throw and
    // lose the whole drawing.
    return json{{"areas", std::move(shown)}, {"commands", std::move(commands)}, {"particles", std::move(particles)}}
        .dump(-1, ' ', false, json::error_handler_t::replace);
}

void CanvasRasteriser::draw(const PaintList& list, const std::vector<PaintRect>& areas) {
    quoraneDraw(encode(list, areas).c_str());
}

// Commands lying wholly outside the canvas are still left out.
void CanvasRasteriser::check(const PaintList& list) { quoraneCheck(encode(list, {list.canvas}).c_str()); }

TextMeasurer CanvasRasteriser::measurer() const {
    // Captures nothing, so the measurer may outlive this rasteriser.
    return [](const Element& e, float width) -> float {
        const TextStyle st = measuredStyle(e, width);
        const std::string& t = shownText(e);
        // An empty text is not sent to the page: its height is estimated from the width inside the
        // padding, so 200 with a padding of 10 gives 180.
        if (t.empty()) return estimateTextHeight()(e, width - 2 * e.padding());
        return float(quoraneMeasure(t.c_str(), style(st).dump().c_str()));
    };
}

}  // namespace quorane::backend
