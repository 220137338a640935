/*
 * Builds live element trees from scene documents and connects behaviours to them. A Builder
 * collects the styles and templates, then walks the scene's nodes, creating elements, animators,
 * particle emitters and behaviours; mistakes in the scene are gathered as problem texts and the
 * build goes on. Behaviours come back as pending entries with their set-up values. bindBehaviour()
 * runs a behaviour's describe() with a Binder, which fills its fields from the tree and those
 * values, and reflect() runs the same describe() with a Collector, which exposes the fields as
 * JSON.
 */
#include "runtime/scene_loader.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <type_traits>
#include <sstream>

#include "runtime/animator.h"
#include "platform/audio.h"
#include "runtime/particles.h"

namespace quorane {
namespace {

// Splits at runs of white space, so extra blanks make no empty words and a blank string gives an
// empty list. Callers rely on the count.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The match is exact: "True" or any other spelling counts as false, and no problem is recorded.
bool toBool(const std::string& v) { return v == "true" || v == "1" || v == "yes" || v == "on"; }
// Reads the number at the start: "12px" gives 12, and text without a number gives 0.
float toFloat(const std::string& v) { return std::strtof(v.c_str(), nullptr); }

// Parses a control's binding: "[Class.]Operation(arg, arg)". Arguments: numbers, true/false, @self (the
// control itself), @Name (an element of the scene, resolved when the call runs) or text (quotes optional).
Binding parseBinding(const std::string& text) {
    // Traced example: "Shop.Buy(3, 'a, b', @self)" gives target "Shop", operation "Buy" and three
    // arguments: the number 3, the text "a, b" and the control itself.
    Binding b;
    std::string head = text;
    std::string argText;
    const auto open = text.find('(');
    if (open != std::string::npos) {
        head = text.substr(0, open);
        // Taking the last bracket lets an argument contain one. Without a closing bracket the rest
        // of the text is the arguments.
        const auto close = text.rfind(')');
        argText = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    // The arguments have been cut off already, so a dot in a number such as 0.5 cannot be taken
    // for the one after the class.
    const auto dot = head.find('.');
    if (dot != std::string::npos) {
        b.target = head.substr(0, dot);
        b.op = head.substr(dot + 1);
    } else {
        b.op = head;
    }
    while (!b.op.empty() && b.op.back() == ' ') b.op.pop_back();
    if (open == std::string::npos) return b;
    std::vector<std::string> parts;
    std::string cur;
    bool quoted = false;
    // Tells "()" from "('')": the first has no arguments, the second has one empty text.
    bool any = false;
    for (char c : argText) {
        // Either mark switches quoting on or off and is itself left out. Inside quotes a comma is
        // plain text.
        if (c == '\'' || c == '"') {
            quoted = !quoted;
            any = true;
            continue;
        }
        if (c == ',' && !quoted) {
            parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
        any = true;
    }
    if (any) parts.push_back(cur);
    for (std::string p : parts) {
        const auto first = p.find_first_not_of(' ');
        const auto last = p.find_last_not_of(' ');
        // Trimming comes after the quotes are gone, so blanks at the ends of a quoted argument go
        // too, and '5' is still read as a number below.
        p = first == std::string::npos ? std::string() : p.substr(first, last - first + 1);
        char* end = nullptr;
        const double num = std::strtod(p.c_str(), &end);
        if (p == "@self") {
            b.passSelf = true;
            // The null element holds the argument's position, while passSelf tells that the
            // control belongs there.
            b.args.push_back(Arg::elem(nullptr));
        } else if (!p.empty() && p[0] == '@') {
            // Stored as text without the "@", then relabelled, so the argument carries the name to
            // look up.
            Arg a = Arg::str(p.substr(1));
            a.kind = Arg::Kind::Element;  // resolved by name at call time
            b.args.push_back(a);
        } else if (p == "true" || p == "false") {
            b.args.push_back(Arg::flag(p == "true"));
        } else if (!p.empty() && end && *end == '\0') {
            b.args.push_back(Arg::num(num));
        } else {
            b.args.push_back(Arg::str(p));
        }
    }
    return b;
}

// Unknown words mean Left here but Middle in parseVAlign(); neither reports a problem.
HAlign parseHAlign(const std::string& v) {
    if (v == "center") return HAlign::Center;
    if (v == "right") return HAlign::Right;
    return HAlign::Left;
}

VAlign parseVAlign(const std::string& v) {
    if (v == "top") return VAlign::Top;
    if (v == "bottom") return VAlign::Bottom;
    return VAlign::Middle;
}

// Accepts a name or two numbers, x from the left and y from the top: "bottom" and "0.5 1" mean the
// same. Any other text leaves the anchor as it was.
void parseAnchor(Element& e, const std::string& v) {
    static const std::map<std::string, std::pair<float, float>> named = {
        {"top-left", {0, 0}},    {"top", {0.5f, 0}},     {"top-right", {1, 0}},  {"left", {0, 0.5f}},
        {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},  {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},
        {"bottom-right", {1, 1}}};
    if (auto it = named.find(v); it != named.end()) {
        e.setAnchorX(it->second.first);
        e.setAnchorY(it->second.second);
        return;
    }
    auto w = words(v);
    if (w.size() == 2) {
        e.setAnchorX(toFloat(w[0]));
        e.setAnchorY(toFloat(w[1]));
    }
}

class Builder {
public:
    // `includes` are shared files (themes) whose styles and templates come before the scene's own.
    Builder(const SceneNode& doc, const std::vector<const SceneNode*>& includes, const BehaviourRegistry& registry,
            platform::Audio* audio)
        : registry_(registry), audio_(audio) {
        // An include is searched through its top element, whatever that is called, but the scene's
        // own document needs a scene element.
        for (const SceneNode* inc : includes) collect(inc->firstChild());
        collect(doc.child("scene"));
    }

    // A later definition replaces an earlier one of the same name as a whole; their attributes are
    // not merged. A null holder is accepted, for documents that lack the element looked for.
    void collect(const SceneNode* holder) {
        if (!holder) return;
        for (const SceneNode* s : holder->childrenNamed("style")) styles_[s->attribute("name")] = s;
        for (const SceneNode* t : holder->childrenNamed("template")) templates_[t->attribute("name")] = t;
    }

    // To be called once per Builder, since the problems and pending behaviours are moved out at
    // the end.
    SceneInstance build(const SceneNode& doc) {
        SceneInstance out;
        static const SceneNode none;
        const SceneNode* found = doc.child("scene");
        // An empty node stands in when there is no scene element, so the result is a bare root
        // instead of a failure.
        const SceneNode& scene = found ? *found : none;
        out.controllerClass = scene.attribute("controller");
        auto root = std::make_unique<Element>();
        root->name = scene.attribute("name");
        // These defaults come before applyAttributes() so that the scene's own attributes can
        // replace them.
        root->setW(1080);
        root->setH(1920);
        root->setStretchW(true);
        root->setStretchH(true);
        applyAttributes(*root, scene, {});
        for (const SceneNode& child : scene.children) buildChild(*root, child, out, {});
        out.root = std::move(root);
        out.problems = std::move(problems_);
        out.behaviours = std::move(pending_);
        return out;
    }

private:
    // Attributes of an element: styles first, then the template's own, then the element's.
    void applyAttributes(Element& e, const SceneNode& node, const std::map<std::string, std::string>& overrides) {
        // Values are merged here first, so that each key reaches set() once with its final value:
        // a style's red and the element's blue give one call, with blue.
        std::map<std::string, std::string> attrs;
        std::function<void(const SceneNode&)> collectStyles = [&](const SceneNode& n) {
            for (const std::string& s : words(n.attribute("style"))) {
                auto it = styles_.find(s);
                if (it == styles_.end()) {
                    problems_.push_back("unknown style \"" + s + "\"");
                    continue;
                }
                // The styles a style names go in before its own attributes, so it overrides what
                // it builds on. Among several styles listed, the later one wins.
                collectStyles(*it->second);
                for (const auto& [k, v] : it->second->attributes)
                    if (k != "name" && k != "style") attrs[k] = v;
            }
        };
        collectStyles(node);
        for (const auto& [k, v] : node.attributes)
            if (k != "style") attrs[k] = v;
        for (auto& [k, v] : overrides) attrs[k] = v;
        // The map is walked in key order, not in the order written. "fill" therefore runs before
        // "fill-method", which can replace the horizontal default, and "input" puts in empty text
        // before "text" supplies the real one.
        for (auto& [k, v] : attrs) set(e, k, v);
        // A picture with no colour of its own is drawn as it is (tinted white).
        if (attrs.count("sprite") && !attrs.count("color")) e.setColor({1, 1, 1, 1});
    }

    // Reads an attribute's text as the value of a property of type T.
    template <typename T>
    T parse(const std::string& v) {
        // One branch is compiled for each T, which lets the return types differ. A property of a
        // type not listed gets T{}, whatever the text says.
        if constexpr (std::is_same_v<T, bool>) return toBool(v);
        else if constexpr (std::is_same_v<T, float>) return toFloat(v);
        else if constexpr (std::is_same_v<T, int>) return std::atoi(v.c_str());
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_same_v<T, Color>) return color(v);
        else if constexpr (std::is_same_v<T, std::vector<std::string>>) return words(v);
        else if constexpr (std::is_same_v<T, Binding>) return parseBinding(v);
        else if constexpr (std::is_same_v<T, HAlign>) return parseHAlign(v);
        else if constexpr (std::is_same_v<T, VAlign>) return parseVAlign(v);
        else if constexpr (std::is_same_v<T, Layout>)
            return v == "column" ? Layout::Column : v == "row" ? Layout::Row : v == "grid" ? Layout::Grid : Layout::None;
        else return T{};
    }

    // An attribute that names a property sets it as it stands; the others set several properties.
    void set(Element& e, const std::string& k, const std::string& v) {
        // The walk over the properties cannot be stopped early, so this flag makes the first match
        // win and the rest do nothing.
        bool done = false;
        Element::forEachProperty([&](const PropertyInfo& p, auto get, auto put) {
            using T = std::decay_t<decltype(get(e))>;
            // A property with an empty attribute name cannot be set from scene text by this route.
            if (done || !*p.attribute || k != p.attribute) return;
            put(e, parse<T>(v));
            done = true;
        });
        if (done) return;
        if (k == "name") e.name = v;
        else if (k == "h") { if (v == "auto") e.setAutoHeight(true); else e.setH(toFloat(v)); }
        else if (k == "stretch") {
            // "w" turns width on and height off; a word not listed turns both off, which undoes
            // the stretch a style may have given.
            e.setStretchW(v == "both" || v == "w" || v == "true");
            e.setStretchH(v == "both" || v == "h" || v == "true");
        } else if (k == "margin") {
            auto w = words(v);
            const auto margins = [&](float t, float r, float b, float l) {
                e.setMarginT(t);
                e.setMarginR(r);
                e.setMarginB(b);
                e.setMarginL(l);
            };
            // One number serves all sides; "10 20" gives 10 to top and bottom, 20 to right and
            // left; four run top, right, bottom, left. Any other count changes nothing.
            if (w.size() == 1) margins(toFloat(w[0]), toFloat(w[0]), toFloat(w[0]), toFloat(w[0]));
            if (w.size() == 2) margins(toFloat(w[0]), toFloat(w[1]), toFloat(w[0]), toFloat(w[1]));
            if (w.size() == 4) margins(toFloat(w[0]), toFloat(w[1]), toFloat(w[2]), toFloat(w[3]));
        } else if (k == "anchor") parseAnchor(e, v);
        else if (k == "border") {
            auto w = words(v);
            // Width first, then an optional colour; with one word the border colour stays as it
            // was.
            if (!w.empty()) e.setBorderWidth(toFloat(w[0]));
            if (w.size() > 1) e.setBorderColor(color(w[1]));
        } else if (k == "fill-method") {
            e.setHasFill(true);
            // Any word other than "radial" or "vertical" means horizontal.
            e.setFillMethod(v == "radial" ? FillMethod::Radial : v == "vertical" ? FillMethod::Vertical : FillMethod::Horizontal);
        } else if (k == "fill") { e.setFill(toFloat(v)); e.setHasFill(true); if (e.fillMethod() == FillMethod::None) e.setFillMethod(FillMethod::Horizontal); }
        else if (k == "progress") { e.setIsProgress(true); e.setValue(toFloat(v)); }
        else if (k == "scale") {
            auto w = words(v);
            // One factor serves all three axes. An empty value means 1, and words after the first
            // are ignored.
            const float scale = w.empty() ? 1 : toFloat(w[0]);
            e.setScaleX(scale);
            e.setScaleY(scale);
            e.setScaleZ(scale);
        }
        else if (k == "text") e.setText(v);
        else if (k == "button") { e.setIsButton(toBool(v)); e.setBlocksTouches(e.isButton() || e.blocksTouches()); }
        else if (k == "on-tap") { e.setOnTap(parseBinding(v)); e.setIsButton(true); e.setBlocksTouches(true); }
        else if (k == "input") { e.setIsInput(toBool(v)); e.setBlocksTouches(true); if (!e.hasText()) e.setText(""); }
        else if (k == "template" || k == "controller") {}
        else problems_.push_back("element \"" + e.name + "\": unknown attribute \"" + k + "\"");
    }

    Color color(const std::string& v) {
        bool ok = false;
        Color c = Color::parse(v, &ok);
        // The problem is recorded, but the colour Color::parse() returned is still used, so the
        // build goes on.
        if (!ok) problems_.push_back("bad colour \"" + v + "\"");
        return c;
    }

    // Handles one node by its tag. "el" and "use" add a child element to the parent; animator,
    // particles, audio and behaviour nodes attach something to the parent itself.
    void buildChild(Element& parent, const SceneNode& node, SceneInstance& out,
                    std::map<std::string, std::string> overrides) {
        const std::string& tag = node.name;
        if (tag == "el") {
            auto e = std::make_unique<Element>();
            applyAttributes(*e, node, overrides);
            // Attributes are applied before the element joins the tree and children are built
            // after, so whatever the children attach finds its name and looks set. The reference
            // returned by add() is used from here on, since e has been moved from.
            Element& added = parent.add(std::move(e));
            fill(added, node, out);
        } else if (tag == "use") {
            auto it = templates_.find(node.attribute("template"));
            if (it == templates_.end()) {
                problems_.push_back("unknown template \"" + node.attribute("template") + "\"");
                return;
            }
            // The template key has done its work in the lookup. The rest override the body: a use
            // named "first" of a body named "row" makes an element named "first".
            std::map<std::string, std::string> attrs;
            for (const auto& [k, v] : node.attributes)
                if (k != "template") attrs[k] = v;
            // The template holds one element; the use's attributes override its own, and the use's
            // children are added after the template's.
            static const SceneNode none;
            // A template without an "el" child still gives an element, with just the attributes of
            // the use.
            const SceneNode* found = it->second->child("el");
            const SceneNode& body = found ? *found : none;
            auto e = std::make_unique<Element>();
            applyAttributes(*e, body, attrs);
            Element& added = parent.add(std::move(e));
            fill(added, body, out);
            fill(added, node, out);
        } else if (tag == "animator") {
            buildAnimator(parent, node);
        } else if (tag == "particles") {
            buildParticles(parent, node);
        } else if (tag == "audio") {
            // Without an audio object the tag is passed over silently, so a scene can be built
            // with no sound.
            if (audio_) parent.audio = audio_->createPlayer(parent.name);
        } else if (tag == "behaviour") {
            const std::string cls = node.attribute("class");
            auto b = registry_.make(cls);
            if (!b) {
                problems_.push_back("unknown behaviour class \"" + cls + "\" on \"" + parent.name + "\"");
                return;
            }
            // The element owns the behaviour, while the pending entry keeps plain pointers to
            // both. They hold as long as the element tree does. b.get() has to be read before b is
            // moved on the next line.
            PendingBehaviour p{&parent, b.get(), values(node)};
            parent.behaviours.push_back(std::move(b));
            pending_.push_back(std::move(p));
        } else if (tag == "style" || tag == "template" || tag == "include") {
        } else {
            // Styles, templates and includes fall into the empty branch above, since collect() has
            // dealt with definitions and includes reach the Builder already loaded.
            problems_.push_back("unknown tag <" + tag + ">");
        }
    }

    void fill(Element& e, const SceneNode& node, SceneInstance& out) {
        for (const SceneNode& child : node.children) buildChild(e, child, out, {});
    }

    // Sorts each set element into one of three maps by the form it is written in. The tests run in
    // order: a json attribute first, then item children, then a list attribute, and a single value
    // if none of these is there.
    static SetupValues values(const SceneNode& node) {
        SetupValues v;
        for (const SceneNode* s : node.childrenNamed("set")) {
            const std::string field = s->attribute("field");
            if (s->has("json")) {
                // Text that does not parse stays in the map as a discarded value, which Binder
                // reports when it reaches the field.
                v.json[field] = nlohmann::json::parse(s->attribute("json"), nullptr, false);
            } else if (s->child("item")) {
                // Two set elements for one field extend the same list, whereas a repeated single
                // value replaces the earlier one.
                auto& list = v.lists[field];
                for (const SceneNode* item : s->childrenNamed("item")) list.push_back(item->text);
            } else if (s->has("list")) {
                auto& list = v.lists[field];
                std::string all = s->attribute("list");
                std::size_t start = 0;
                // Empty pieces count: "a||b" gives "a", an empty string and "b", and an empty
                // attribute gives a list of one empty string.
                for (;;) {
                    const auto bar = all.find('|', start);
                    list.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                    if (bar == std::string::npos) break;
                    start = bar + 1;
                }
            } else {
                // A value attribute wins over the element's text, even when it is empty.
                v.scalars[field] = s->has("value") ? s->attribute("value") : s->text;
            }
        }
        return v;
    }

    void buildAnimator(Element& e, const SceneNode& node) {
        // The animator is tied to this element, and each child node below declares one parameter
        // on it.
        e.animator = std::make_unique<Animator>(e);
        for (const SceneNode& p : node.children) {
            const std::string& kind = p.name;
            ParamLooks looks;
            looks.name = p.attribute("name");
            looks.duration = p.asFloat("duration", 0.25f);
            if (kind == "bool") {
                looks.kind = ParamLooks::Kind::Bool;
                looks.whenTrue = lookList(p.child("true"));
                looks.whenFalse = lookList(p.child("false"));
                const bool initial = p.asBool("value", false);
                looks.autoplay = p.asBool("autoplay", false);
                // The parameter is declared before its initial value is set, since initBool() is
                // handed no more than its name.
                e.animator->declare(looks);
                e.animator->initBool(looks.name, initial);
            } else if (kind == "int") {
                looks.kind = ParamLooks::Kind::Int;
                looks.childrenOf = p.attribute("children-of");
                e.animator->declare(looks);
                e.animator->initInt(looks.name, p.asInt("value", 0));
            } else if (kind == "trigger") {
                // A trigger stores its "on" looks as whenTrue and its "off" looks as whenFalse,
                // and takes no initial value, unlike the other two kinds.
                looks.kind = ParamLooks::Kind::Trigger;
                looks.whenTrue = lookList(p.child("on"));
                looks.whenFalse = lookList(p.child("off"));
                looks.hold = p.asFloat("hold", 2.0f);
                e.animator->declare(looks);
            } else {
                problems_.push_back("animator of \"" + e.name + "\": unknown parameter kind <" + kind + ">");
            }
        }
    }

    // A particle effect: <particles burst="150" duration="1" colors="#F44336|#FFC107" .../>.
    void buildParticles(Element& e, const SceneNode& node) {
        ParticleSettings ps;
        // The seed comes from the name, so an effect gets the same one at every build: "ab" gives
        // 1 * 31 + 97 = 128, then 128 * 31 + 98 = 4066. The unsigned sum wraps on long names, and
        // a seed attribute replaces it.
        std::uint32_t seed = 1;
        for (char c : e.name) seed = seed * 31u + std::uint8_t(c);
        for (const auto& attribute : node.attributes) {
            const std::string& k = attribute.first;
            const std::string& v = attribute.second;
            const auto number = [&] { return node.asFloat(k); };
            const auto integer = [&] { return node.asInt(k); };
            // A single number serves both: "40" gives 40 and 40, and an empty value gives 0 and 0.
            auto pair = [&](float& x, float& y) {
                const auto w = words(v);
                x = w.empty() ? 0 : toFloat(w[0]);
                y = w.size() > 1 ? toFloat(w[1]) : x;
            };
            // Numbers outside a range are pulled into it without a problem being recorded: a
            // lifetime of 0 becomes 0.05, and a max of 50000 becomes 20000.
            if (k == "burst") ps.burst = std::max(0, integer());
            else if (k == "rate") ps.rate = std::max(0.f, number());
            else if (k == "duration") ps.duration = std::max(0.f, number());
            else if (k == "lifetime") ps.lifetime = std::max(0.05f, number());
            else if (k == "lifetime-jitter") ps.lifetimeJitter = std::clamp(number(), 0.f, 1.f);
            else if (k == "speed") ps.speed = number();
            else if (k == "speed-jitter") ps.speedJitter = std::clamp(number(), 0.f, 1.f);
            else if (k == "direction") ps.direction = number();
            else if (k == "spread") ps.spread = number();
            else if (k == "gravity") ps.gravity = number();
            else if (k == "drag") ps.drag = std::max(0.f, number());
            else if (k == "size") ps.size = std::max(1.f, number());
            else if (k == "size-jitter") ps.sizeJitter = std::clamp(number(), 0.f, 1.f);
            else if (k == "spin") ps.spin = number();
            else if (k == "fade") ps.fade = std::clamp(number(), 0.f, 1.f);
            else if (k == "origin") pair(ps.originX, ps.originY);
            else if (k == "area") pair(ps.areaW, ps.areaH);
            else if (k == "max") ps.maxParticles = std::size_t(std::clamp(integer(), 1, 20000));
            else if (k == "seed") seed = node.asUint(k);
            else if (k == "shape") {
                if (v == "circle") ps.shape = ParticleSettings::Shape::Circle;
                else if (v == "rect") ps.shape = ParticleSettings::Shape::Rect;
                else problems_.push_back("particles of \"" + e.name + "\": unknown shape \"" + v + "\"");
            } else if (k == "colors") {
                // Giving the attribute discards the default colours. Pieces that do not parse are
                // reported and left out, so a list with no good colour ends up empty.
                ps.colors.clear();
                std::size_t start = 0;
                for (;;) {
                    const auto bar = v.find('|', start);
                    const std::string one = v.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                    bool ok = false;
                    const Color c = Color::parse(one, &ok);
                    if (ok) ps.colors.push_back(c);
                    else problems_.push_back("particles of \"" + e.name + "\": bad colour \"" + one + "\"");
                    if (bar == std::string::npos) break;
                    start = bar + 1;
                }
            } else {
                problems_.push_back("particles of \"" + e.name + "\": unknown attribute \"" + k + "\"");
            }
        }
        e.setParticles(std::make_unique<ParticleEmitter>(std::move(ps), seed));
    }

    // A state's looks: its own attributes apply to the animator's element; <look target="X" .../> children to
    // named elements under it.
    static std::vector<Look> lookList(const SceneNode* state) {
        std::vector<Look> out;
        // A state left out of the scene is a null node and has no looks.
        if (!state) return out;
        auto one = [](const SceneNode& n, std::string target) {
            Look l;
            l.target = std::move(target);
            // Each sets flag records that the attribute was written, so an alpha of 0 differs from
            // no alpha at all.
            if (n.has("active")) l.setsActive = true, l.active = n.asBool("active");
            if (n.has("alpha")) l.setsAlpha = true, l.alpha = n.asFloat("alpha");
            if (n.has("from-alpha")) l.setsFromAlpha = true, l.fromAlpha = n.asFloat("from-alpha");
            if (n.has("from-scale")) l.setsFromScale = true, l.fromScale = n.asFloat("from-scale");
            // Either of the two switches the offset on, and both are then read.
            if (n.has("dx") || n.has("dy")) l.setsOffset = true, l.dx = n.asFloat("dx"), l.dy = n.asFloat("dy");
            if (n.has("scale")) l.setsScale = true, l.scale = n.asFloat("scale");
            return l;
        };
        // The state makes a look of its own if it has an attribute besides target. One that merely
        // wraps look children adds no empty entry.
        bool own = false;
        for (const auto& [k, v] : state->attributes) own = own || k != "target";
        // The state's own look goes in before those of its children: an alpha on the state plus
        // one child look gives two entries, the alpha first.
        if (own) out.push_back(one(*state, state->attribute("target")));
        for (const SceneNode* look : state->childrenNamed("look")) out.push_back(one(*look, look->attribute("target")));
        return out;
    }

    const BehaviourRegistry& registry_;
    platform::Audio* audio_;
    // Both maps point into the nodes of the scene and its includes, so those documents must
    // outlive the Builder.
    std::map<std::string, const SceneNode*> styles_;
    std::map<std::string, const SceneNode*> templates_;
    std::vector<std::string> problems_;
    std::vector<PendingBehaviour> pending_;
};

// Walks depth first, the element itself before its children, so the results come in tree order. A
// destroyed element is not listed, but its children are still visited.
void collectByName(Element& e, const std::string& name, std::vector<Element*>& out) {
    if (e.name == name && !e.destroyed) out.push_back(&e);
    for (auto& c : e.children) collectByName(*c, name, out);
}

// Fills a behaviour's fields as its describe() names them one by one. The field's type selects the
// overload: element fields are looked up by name in the tree, the others in the set-up values.
// Each call also notes in kinds_ which form the name takes, for checkSetupNames(). The root,
// values and problem list are held by reference and must outlive the binder.
class Binder final : public Reflect {
public:
    Binder(Element& root, const SetupValues& v, std::vector<std::string>& problems, const std::string& cls)
        : root_(root), v_(v), problems_(problems), cls_(cls) {}

    void field(const char* name, Element*& ref) override {
        kinds_[name] = Form::Element;
        std::vector<Element*> found;
        collectByName(root_, name, found);
        // With several elements of the name the first in tree order is taken. With none, the field
        // keeps its value and a problem is recorded.
        if (found.empty()) missing(name);
        else ref = found.front();
    }
    void field(const char* name, std::vector<Element*>& refs) override {
        kinds_[name] = Form::Element;
        // Cleared because collectByName() appends: a second binding would otherwise list the
        // elements twice.
        refs.clear();
        collectByName(root_, name, refs);
        if (refs.empty()) missing(name);
    }
    void field(const char* name, int& v) override {
        // Without a set-up value the field keeps the default it was built with. This holds for the
        // other value fields too.
        if (auto s = scalar(name)) v = std::atoi(s->c_str());
    }
    void field(const char* name, float& v) override {
        if (auto s = scalar(name)) v = toFloat(*s);
    }
    void field(const char* name, bool& v) override {
        if (auto s = scalar(name)) v = toBool(*s);
    }
    void field(const char* name, std::string& v) override {
        if (auto s = scalar(name)) v = *s;
    }
    void field(const char* name, std::vector<std::string>& v) override {
        kinds_[name] = Form::List;
        // A list from the scene replaces the field's default list as a whole.
        if (auto it = v_.lists.find(name); it != v_.lists.end()) v = it->second;
    }
    void field(const char* name, std::vector<int>& v) override {
        kinds_[name] = Form::List;
        if (auto it = v_.lists.find(name); it != v_.lists.end()) {
            v.clear();
            for (auto& s : it->second) v.push_back(std::atoi(s.c_str()));
        }
    }
    void field(const char* name, Color& v) override {
        if (auto s = scalar(name)) v = Color::parse(*s);
    }
    void field(const char* name, nlohmann::json& v) override {
        kinds_[name] = Form::Json;
        if (auto it = v_.json.find(name); it != v_.json.end()) {
            // JSON that failed to parse in values() is reported here, where the class and field
            // are known, and the field keeps its default.
            if (it->second.is_discarded()) problems_.push_back(cls_ + "." + name + ": set-up JSON does not parse");
            else v = it->second;
        }
    }
    // Every set-up value must name a value field of the behaviour, in the form that field takes.
    void checkSetupNames() const {
        // Relies on kinds_, so describe() must have run before. A name not in it belongs to no
        // field. A list given to an int field is found with the form Scalar and reported as not
        // taking a list.
        auto check = [&](const std::string& name, Form given, const char* what) {
            auto it = kinds_.find(name);
            if (it == kinds_.end())
                problems_.push_back("scene \"" + root_.name + "\": " + cls_ + " has no field \"" + name +
                                    "\" for <set field=\"" + name + "\">");
            else if (it->second == Form::Element)
                problems_.push_back("scene \"" + root_.name + "\": " + cls_ + "." + name +
                                    " is bound to the element of that name and takes no <set> value");
            else if (it->second != given)
                problems_.push_back("scene \"" + root_.name + "\": " + cls_ + "." + name + " does not take " + what);
        };
        // A name set in two forms sits in two maps and is checked in each, so at least one of them
        // is reported.
        for (auto& [name, value] : v_.scalars) check(name, Form::Scalar, "a single value");
        for (auto& [name, value] : v_.lists) check(name, Form::List, "a list");
        for (auto& [name, value] : v_.json) check(name, Form::Json, "JSON");
    }

private:
    enum class Form { Element, Scalar, List, Json };
    const std::string* scalar(const char* name) {
        // Recorded even when the scene gives no value, so that kinds_ covers all the fields
        // described and not just those that were set.
        kinds_[name] = Form::Scalar;
        auto it = v_.scalars.find(name);
        // The pointer leads into v_, and null means the scene sets no such value.
        return it == v_.scalars.end() ? nullptr : &it->second;
    }
    void missing(const char* name) {
        problems_.push_back("scene \"" + root_.name + "\": " + cls_ + "." + name + " has no element named \"" + name +
                            "\"");
    }
    Element& root_;
    const SetupValues& v_;
    std::vector<std::string>& problems_;
    std::string cls_;
    std::map<std::string, Form> kinds_;
};

nlohmann::json colorJson(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

// A name shown twice shows the later value, in the place of the first.
void show(Reflection& r, const char* name, std::function<nlohmann::json()> get) {
    if (!r.fields.count(name)) r.order.push_back(name);
    r.fields[name] = std::move(get);
}

// Records a getter for each field instead of its value. The getters hold references to the
// behaviour's fields, so they show the values of the moment they are called and must not be used
// once the behaviour is gone.
class Collector final : public Reflect {
public:
    explicit Collector(Reflection& r) : r_(r) {}
    void field(const char* name, Element*& ref) override {
        // The pointer stored here is the one at the time of the call, whereas the getter below
        // follows the field if it changes later.
        r_.elements[name] = ref;
        add(name, [&ref] { return ref ? nlohmann::json(ref->name) : nlohmann::json(nullptr); });
    }
    void field(const char* name, std::vector<Element*>& refs) override {
        // A copy of the list as it is now; the getter reads the field itself.
        r_.elementLists[name] = refs;
        add(name, [&refs] {
            auto a = nlohmann::json::array();
            // Elements are shown by name, and a null pointer in the list becomes a JSON null, so
            // positions are kept.
            for (Element* e : refs) a.push_back(e ? nlohmann::json(e->name) : nlohmann::json(nullptr));
            return a;
        });
    }
    void field(const char* name, int& v) override { add(name, [&v] { return nlohmann::json(v); }); }
    void field(const char* name, float& v) override { add(name, [&v] { return nlohmann::json(v); }); }
    void field(const char* name, bool& v) override { add(name, [&v] { return nlohmann::json(v); }); }
    void field(const char* name, std::string& v) override { add(name, [&v] { return nlohmann::json(v); }); }
    void field(const char* name, std::vector<std::string>& v) override { add(name, [&v] { return nlohmann::json(v); }); }
    void field(const char* name, std::vector<int>& v) override { add(name, [&v] { return nlohmann::json(v); }); }
    void field(const char* name, Color& v) override { add(name, [&v] { return colorJson(v); }); }
    void field(const char* name, nlohmann::json& v) override { add(name, [&v] { return v; }); }

private:
    void add(const char* name, std::function<nlohmann::json()> get) { show(r_, name, std::move(get)); }
    Reflection& r_;
};

// The state a behaviour shows beside its fields; a state shown under a field's name stands for the field.
class StateCollector final : public StateView {
public:
    explicit StateCollector(Reflection& r) : r_(r) {}
    using StateView::value;
    void value(const char* name, std::function<nlohmann::json()> get) override {
        // The getter comes from the behaviour and is stored as given, so what it captures has to
        // live as long as it may be called.
        show(r_, name, std::move(get));
    }

private:
    Reflection& r_;
};

}  // namespace

SceneLibrary::SceneLibrary(std::unique_ptr<SceneSource> source) : source_(std::move(source)) {}
SceneLibrary::~SceneLibrary() = default;

bool SceneLibrary::has(const std::string& name) const { return source_->has(name); }

std::vector<std::string> SceneLibrary::names() const { return source_->names(); }

Result<SceneInstance> SceneLibrary::instantiate(const std::string& name, const BehaviourRegistry& registry,
                                                platform::Audio* audio) {
    auto scene = source_->load(name);
    if (!scene) return Error{scene.error()};
    std::vector<const SceneNode*> includes;
    // The Builder works with plain pointers, so the loaded scene, which shares ownership of these
    // documents, has to stay alive until build() returns.
    for (const auto& inc : scene->includes) includes.push_back(inc.get());
    Builder b(*scene->document, includes, registry, audio);
    SceneInstance s = b.build(*scene->document);
    // A scene without a name takes the one it was asked for by. Binder puts the root's name into
    // its messages, so they can tell which scene is meant.
    if (s.root->name.empty()) s.root->name = name;
    return s;
}

Result<SceneInstance> SceneLibrary::instantiateDocument(const SceneNode& document, const BehaviourRegistry& registry,
                                                        platform::Audio* audio) {
    // With no includes, the document can use just the styles and templates it defines itself. No
    // name is supplied either, so an unnamed root stays unnamed.
    Builder b(document, {}, registry, audio);
    return b.build(document);
}

void bindBehaviour(Behaviour& behaviour, Element& root, const SetupValues& values, std::vector<std::string>& problems) {
    Binder binder(root, values, problems, behaviour.className());
    // describe() has to come before the check: it fills the fields and at the same time the table
    // of names that the check compares against. Run the other way round, every set-up value would
    // be reported as unknown.
    behaviour.describe(binder);
    binder.checkSetupNames();
}

Reflection reflect(Behaviour& behaviour) {
    Reflection r;
    Collector c(r);
    behaviour.describe(c);
    // State is collected after the fields so that it replaces a field's getter of the same name.
    // The elements and elementLists entries of that field stay.
    StateCollector s(r);
    behaviour.showState(s);
    return r;
}

}  // namespace quorane
