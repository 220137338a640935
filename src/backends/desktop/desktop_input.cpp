/*
 * Turns desktop input into focus, scroll and caret results by walking the element tree or
 * measuring laid-out text. Field stepping and wheel scrolling both skip inactive or destroyed
 * subtrees. Scrolling is trial and error: set an offset, run the player's layout, then see whether
 * it held. The caret search rebuilds the field's text layout and scores each character boundary
 * against the point.
 */
#include "backends/desktop/desktop_input.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace quorane::backend {
namespace {

void visit(Element& e, const std::function<void(Element&)>& fn) {
    if (!e.active() || e.destroyed) return;
    fn(e);
    for (auto& c : e.children) visit(*c, fn);
}

}  // namespace

Element* nextField(Element& root, const Element* current, bool backwards) {
    std::vector<Element*> fields;
    visit(root, [&](Element& e) {
        if (e.isInput() && e.interactable() && e.visible() && e.animAlpha() * e.alpha() > 0.01f) fields.push_back(&e);
    });
    if (fields.empty()) return nullptr;
    // The size stands for "not found", so a current field that has since been hidden or disabled
    // is treated like null.
    std::size_t at = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == current) at = i;
    if (at == fields.size()) return backwards ? fields.back() : fields.front();
    const std::size_t n = fields.size();
    // Adding n before subtracting keeps the unsigned index from going below zero: with three
    // fields, backwards from 0 gives (0 + 3 - 1) % 3 = 2.
    return fields[backwards ? (at + n - 1) % n : (at + 1) % n];
}

bool wheelScroll(Player& player, float x, float y, float dy) {
    Element* root = player.sceneRoot();
    if (!root || dy == 0) return false;
    // The scroll containers under the point, in document order (a container clips its content elsewhere).
    std::vector<Element*> chain;
    std::function<void(Element&)> walk = [&](Element& e) {
        if (!e.active() || e.destroyed) return;
        if (e.scrollable()) {
            // Leaves out the whole subtree, so a nested container is not considered when the point
            // is outside this one.
            if (!e.rect.contains(x, y)) return;
            chain.push_back(&e);
        }
        for (auto& c : e.children)
            if (c->extent.contains(x, y) || !c->layoutCache.valid)  // nothing of a laid-out subtree lies elsewhere
                walk(*c);
    };
    walk(*root);
    if (chain.empty()) return false;
    // The topmost container and the containers around it; one beneath a panel on top stays put.
    std::vector<Element*> around;
    // The last entry in document order is the one on top; following parents from it leaves out
    // overlapped siblings that are also in the chain.
    for (Element* e = chain.back(); e; e = e->parent)
        if (e->scrollable()) around.push_back(e);
    for (Element* each : around) {
        Element& s = *each;
        const float before = s.scrollY();
        s.setScrollY(before + dy);
        player.layout();  // keeps the offset within the content
        if (std::fabs(s.scrollY() - before) > 0.01f) return true;
        // Undoes the trial before the next container out is tried, so at most one container moves
        // per call.
        s.setScrollY(before);
    }
    player.layout();
    return false;
}

std::size_t caretAt(Fonts& fonts, const Element& field, std::size_t caret, float x, float y) {
    const std::string& text = field.text();
    if (text.empty() || !fonts.usable()) return 0;
    TextStyle st;
    st.family = familyOf(field.font());
    st.bold = field.bold();
    st.italic = field.italic();
    st.size = field.fontSize();
    st.wrap = field.wrap() && field.multiline();
    st.width = std::max(1.f, field.rect.w - 2 * field.padding());
    st.align = field.hAlign();
    st.rich = false;
    const TextLayout layout = fonts.layout(text, st);
    // The same placing as the renderer's, in canvas pixels.
    const float ix = field.rect.x + field.padding(), iy = field.rect.y + field.padding();
    const float iw = std::max(0.f, field.rect.w - 2 * field.padding()), ih = std::max(0.f, field.rect.h - 2 * field.padding());
    const float hf = field.hAlign() == HAlign::Center ? 0.5f : field.hAlign() == HAlign::Right ? 1.f : 0.f;
    const VAlign va = field.multiline() ? VAlign::Top : field.vAlign();
    const float vf = va == VAlign::Middle ? 0.5f : va == VAlign::Bottom ? 1.f : 0.f;
    float bx = ix + (iw - layout.width) * hf, by = iy + (ih - layout.height) * vf;
    const auto now = fonts.caret(layout, text, std::min(caret, text.size()), st);
    // With iw 100, text 250 wide and the caret at 180, the shift is -86 and the caret shows at 94;
    // at 250 the clamp stops at -150, the text's right end.
    if (layout.width > iw && !st.wrap) bx = ix + std::clamp(iw - now.x - 6, iw - layout.width, 0.f);
    if (layout.height > ih && field.multiline()) by = iy + std::clamp(ih - (now.y + now.height), ih - layout.height, 0.f);
    // The nearest boundary on the line under the point.
    std::size_t best = 0;
    float bestScore = INFINITY;
    for (std::size_t at = 0;; ) {
        const auto spot = fonts.caret(layout, text, at, st);
        const float top = by + spot.y, bottom = top + spot.height;
        const float dy = y < top ? top - y : y > bottom ? y - bottom : 0;
        // Vertical distance outweighs horizontal, so the line is settled first and then the
        // nearest boundary on it.
        const float score = dy * 10000 + std::fabs(bx + spot.x - x);
        if (score < bestScore) bestScore = score, best = at;
        // Tested after scoring, so the offset past the last character can win too.
        if (at >= text.size()) break;
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return best;
}

}  // namespace quorane::backend
