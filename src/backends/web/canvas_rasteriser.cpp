#include "backends/web/canvas_rasteriser.h"

#include <emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quorane::backend {
namespace {

EM_JS(double, quoranePageScale, (), { return Module.quorane.scale(); });
EM_JS(int, quoraneWantsDrawing, (), { return Module.quorane.redraw ? 1 : 0; });
EM_JS(void, quoraneDraw, (const char* json), { Module.quorane.draw(UTF8ToString(json)); });
EM_JS(double, quoraneMeasure, (const char* text, const char* style), {
    return Module.quorane.measure(UTF8ToString(text), UTF8ToString(style));
});

using nlohmann::json;

json colour(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
json rect(const PaintRect& r) { return json::array({r.x, r.y, r.w, r.h}); }

json style(const TextStyle& st) {
    return {{"f", int(st.family)}, {"b", st.bold},      {"i", st.italic}, {"s", st.size},
            {"wr", st.wrap},       {"w", st.width},     {"al", int(st.align)}, {"r", st.rich},
            {"sc", st.scale}};
}

}  // namespace

float CanvasRasteriser::pageScale() { return float(quoranePageScale()); }

bool CanvasRasteriser::pageWantsDrawing() { return quoraneWantsDrawing() != 0; }

std::string CanvasRasteriser::picturePath(const std::string& name) {
    if (auto it = paths_.find(name); it != paths_.end()) return it->second;
    std::string path = resources_.locate(name, {".png", ".jpg", ".jpeg", ""}).value_or("");
    paths_.emplace(name, path);
    return path;
}

std::string CanvasRasteriser::encode(const PaintList& list) {
    json commands = json::array();
    for (const PaintCommand& c : list.commands) {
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
        case PaintCommand::Op::Particles:
            d = {{"circles", c.particles().circles}, {"first", c.particles().first}, {"count", c.particles().count}};
            break;
        case PaintCommand::Op::PushClip:
            d = {{"r", rect(c.clip().rect)}};
            break;
        case PaintCommand::Op::PushLayer:
            d = {{"a", c.layer().alpha}};
            break;
        case PaintCommand::Op::PopClip:
        case PaintCommand::Op::PopLayer:
            d = json::object();
            break;
        }
        commands.push_back({{"op", int(c.op)}, {"d", std::move(d)}});
    }
    json particles = json::array();
    for (const PaintParticle& p : list.particles)
        particles.push_back({p.cx, p.cy, p.w, p.h, p.angle, colour(p.color), p.alpha});
    return json{{"commands", std::move(commands)}, {"particles", std::move(particles)}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

void CanvasRasteriser::draw(const PaintList& list) { quoraneDraw(encode(list).c_str()); }

TextMeasurer CanvasRasteriser::measurer() const {
    return [](const Element& e, float width) -> float {
        const TextStyle st = measuredStyle(e, width);
        const std::string& t = shownText(e);
        if (t.empty()) return estimateTextHeight()(e, width - 2 * e.padding());
        return float(quoraneMeasure(t.c_str(), style(st).dump().c_str()));
    };
}

}  // namespace quorane::backend
