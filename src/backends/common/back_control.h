#pragma once
// The screen's back control, as a device's own back key or gesture finds it: the desktop's Escape and the
// browser's back both tap it.
#include <string_view>

#include "runtime/player.h"

namespace quorane::backend {

// The back control of the screen as it stands: the visible, enabled back button ("btnVoltar...", or a
// control the scene marks `back="true"`: a dialog's cancel, the story's close) that nothing covers, the
// topmost one when a panel brings its own. Null when the screen offers none (Home).
Element* backControl(const Player& player);

// The same for any control whose name starts with `prefix`: the visible, enabled one that nothing covers,
// the topmost when there are several (the desktop's arrow keys tap the reader's "btnAnterior" and
// "btnProximo").
Element* controlNamed(const Player& player, std::string_view prefix);

}  // namespace quorane::backend
