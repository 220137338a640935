#pragma once
// The screen's back control, as a device's own back key or gesture finds it: the desktop's Escape and the
// browser's back both tap it.
#include "runtime/player.h"

namespace quorane::backend {

// The back control of the screen as it stands: the visible, enabled back button ("btnVoltar...") that
// nothing covers, the topmost one when a panel brings its own. Null when the screen offers none (Home).
Element* backControl(const Player& player);

}  // namespace quorane::backend
