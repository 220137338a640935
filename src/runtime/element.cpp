#include <algorithm>
#include <cstdio>
#include <sstream>

#include "runtime/animator.h"
#include "platform/audio.h"
#include "runtime/particles.h"
#include "runtime/scenes.h"
#include "runtime/ui.h"

namespace quorane {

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

bool Element::visible() const {
    for (const Element* e = this; e; e = e->parent)
        if (!e->active) return false;
    return true;
}

bool Element::hasTag(const std::string& tag) const {
    const std::vector<std::string>& tags = looks->tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

Element* Element::find(const std::string& wanted) {
    if (name == wanted && !destroyed) return this;
    for (auto& c : children)
        if (Element* f = c->find(wanted)) return f;
    return nullptr;
}

Element& Element::add(std::unique_ptr<Element> child) {
    child->parent = this;
    children.push_back(std::move(child));
    ++layoutSettingChanges;
    return *children.back();
}

std::unique_ptr<Element> Element::remove(Element* child) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<Element> out = std::move(*it);
            children.erase(it);
            out->parent = nullptr;
            ++layoutSettingChanges;
            return out;
        }
    }
    return nullptr;
}

std::unique_ptr<Element> Element::cloneTree() const {
    auto e = std::make_unique<Element>();
    e->name = name;
    e->active = active;
    e->x = x, e->y = y, e->w = w, e->h = h;
    e->stretchW = stretchW, e->stretchH = stretchH;
    e->marginL = marginL, e->marginT = marginT, e->marginR = marginR, e->marginB = marginB;
    e->anchorX = anchorX, e->anchorY = anchorY;
    e->layout = layout, e->spacing = spacing, e->padding = padding;
    e->fitContent = fitContent, e->autoHeight = autoHeight, e->scrollable = scrollable;
    e->color = color, e->radius = radius;
    e->sprite = sprite, e->picture = picture, e->preserveAspect = preserveAspect;
    e->fillMethod = fillMethod, e->fill = fill, e->hasFill = hasFill;
    e->value = value, e->isProgress = isProgress;
    e->scaleX = scaleX, e->scaleY = scaleY, e->scaleZ = scaleZ, e->alpha = alpha, e->shadow = shadow;
    e->hasText = hasText, e->text = text, e->fontSize = fontSize, e->textColor = textColor;
    e->bold = bold, e->italic = italic, e->wrap = wrap, e->hAlign = hAlign, e->vAlign = vAlign;
    e->interactable = interactable, e->isButton = isButton, e->blocksTouches = blocksTouches;
    e->isInput = isInput, e->placeholder = placeholder;
    e->looks = looks, e->controls = controls;
    e->animAlpha = animAlpha, e->animDx = animDx, e->animDy = animDy, e->animScale = animScale;
    for (auto& c : children) e->add(c->cloneTree());
    if (animator) {
        e->animator = std::make_unique<Animator>(*e);
        e->animator->copyDeclarationsFrom(*animator);
    }
    if (particles) e->particles = std::make_unique<ParticleEmitter>(particles->settings(), std::uint32_t(serial) + 1);
    return e;
}

std::string Element::plainText() const {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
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

std::string Element::path() const {
    std::string p = name;
    for (const Element* e = parent; e && e->parent; e = e->parent) p = e->name + "/" + p;
    return p;
}

}  // namespace quorane
