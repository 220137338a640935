/*
 * Finds the control that a back key or an arrow key should tap, by walking the scene tree and
 * testing each active element. Both public functions differ only in the test they pass on.
 */
#include "backends/common/back_control.h"

#include <functional>

namespace quorane::backend {
namespace {

// Visits a parent before its children, and skips the whole subtree of an inactive or destroyed
// element.
void visit(Element& e, const std::function<void(Element&)>& fn) {
    if (!e.active() || e.destroyed) return;
    fn(e);
    for (auto& c : e.children) visit(*c, fn);
}

// The last control in drawing order (the topmost) that `matches` and that a tap can reach now.
Element* topmostControl(const Player& player, const std::function<bool(const Element&)>& matches) {
    Element* root = player.sceneRoot();
    if (!root) return nullptr;
    Element* found = nullptr;
    visit(*root, [&](Element& e) {
        if (!matches(e) || !e.isButton() || !e.interactable() || e.onTap().empty()) return;
        // The two alphas multiply: 0.1 and 0.05 give 0.005, too faint to count as visible.
        if (!e.visible() || e.animAlpha() * e.alpha() <= 0.01f || player.coveredBy(e)) return;
        // Each later match replaces the earlier one, so the last visited wins.
        found = &e;
    });
    return found;
}

}  // namespace

Element* backControl(const Player& player) {
    return topmostControl(player, [](const Element& e) { return e.name.starts_with("btnVoltar") || e.isBack(); });
}

Element* controlNamed(const Player& player, std::string_view prefix) {
    return topmostControl(player, [prefix](const Element& e) { return e.name.starts_with(prefix); });
}

}  // namespace quorane::backend
