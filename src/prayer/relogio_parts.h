#pragma once
// What the prayer clock's two units share: its constants, the parts of the face's slot boxes and of the
// wizard's purpose rows, and small helpers over elements.
#include <charconv>
#include <optional>
#include <string>

#include "runtime/ui.h"

namespace quorane::relogio {

inline constexpr int kPresetModel = 6;
// The clock's reminders carry this tag: creating or deleting a clock cancels those only, so a running
// fast keeps its end reminder.
inline constexpr const char* kReminderTag = "relogio";

// The parts of a slot box of the face.
inline Element* dotOf(Element* box) { return box && box->child(0) ? box->child(0)->child(0) : nullptr; }
inline Element* connectorOf(Element* box) { return box && box->child(0) ? box->child(0)->child(1) : nullptr; }
inline Element* cardOf(Element* box) { return box && box->child(1) ? box->child(1)->child(0) : nullptr; }
inline Element* actionOf(Element* box) { return cardOf(box) ? cardOf(box)->child(0) : nullptr; }
inline Element* cardText(Element* box, std::size_t i) {
    Element* card = cardOf(box);
    return card && card->child(1) ? card->child(1)->child(i) : nullptr;
}
// The parts of a purpose row of the wizard.
inline Element* rowLabel(Element* row) { return row && row->child(0) ? row->child(0)->child(0) : nullptr; }
inline Element* rowField(Element* row) { return row && row->child(0) ? row->child(0)->child(1) : nullptr; }

inline void paint(Element* e, const Color& c) {
    if (e) e->setColor(c);
}
inline void show(Element* e, bool on) {
    if (e) e->setActive(on);
}
inline void text(Element* e, const std::string& t) {
    if (e) e->setText(t);
}

// The child of `parent` that holds `e` (or is `e`), or nullptr when `e` is not under `parent`.
inline Element* childHolding(Element* parent, Element* e) {
    for (; e && parent; e = e->parent)
        if (e->parent == parent) return e;
    return nullptr;
}

inline std::optional<int> nameNumber(const std::string& name) {
    int v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return v;
}

inline std::string label(int hour) { return std::to_string(hour) + "h"; }

}  // namespace quorane::relogio
