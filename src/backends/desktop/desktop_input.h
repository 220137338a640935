#pragma once
// The desktop's own conventions over the element tree: the keyboard's back control (found as the browser
// finds it, backends/common), moving between text fields with Tab, and the mouse wheel. Each works on the
// player as the window loop hands it input.
#include <cstddef>

#include "backends/common/back_control.h"
#include "backends/desktop/fonts.h"
#include "runtime/player.h"

namespace quorane::backend {

// The next (or, backwards, the previous) text field that takes input, in document order, wrapping around;
// the first (or last) one when `current` is null. Null when the screen has none.
Element* nextField(Element& root, const Element* current, bool backwards);

// Scrolls by `dy` pixels the innermost scroll container under the point that can still move that way, or
// the next one around it; false when none can.
bool wheelScroll(Player& player, float x, float y, float dy);

// The caret offset nearest to a canvas point inside a text field, laid out as the renderer draws it (a
// long single line slid left to keep `caret`, the caret of the edit so far, in view).
std::size_t caretAt(Fonts& fonts, const Element& field, std::size_t caret, float x, float y);

}  // namespace quorane::backend
