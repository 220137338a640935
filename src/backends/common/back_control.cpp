#include "backends/common/back_control.h"

#include <functional>

namespace quorane::backend {
namespace {

void visit(Element& e, const std::function<void(Element&)>& fn) {
    if (!e.active() || e.destroyed) return;
    fn(e);
    for (auto& c : e.children) visit(*c, fn);
}

}  // namespace

Element* backControl(const Player& player) { return controlNamed(player, "btnVoltar"); }

Element* controlNamed(const Player& player, std::string_view prefix) {
    Element* root = player.sceneRoot();
    if (!root) return nullptr;
    Element* found = nullptr;
    visit(*root, [&](Element& e) {
        if (!e.name.starts_with(prefix) || !e.isButton() || !e.interactable() || e.onTap().empty()) return;
        if (!e.visible() || e.animAlpha() * e.alpha() <= 0.01f || player.coveredBy(e)) return;
        found = &e;
    });
    return found;
}

}  // namespace quorane::backend
