#pragma once
// The app itself: its behaviour classes and its first scene. Backends start it on their services.
#include "runtime/scenes.h"

namespace quorane {

inline constexpr const char* kFirstScene = "Intro";

// Registers every behaviour class of the app (screen controllers, the data hub, components).
void registerAppBehaviours(BehaviourRegistry& registry);

}  // namespace quorane
