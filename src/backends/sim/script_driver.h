#pragma once
// `quorane script`: runs the app on the simulated platform, driven by a script, printing one JSON object
// per line. See docs/ARCHITECTURE.md ("The script language").
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "runtime/scenes.h"

namespace quorane {
class Player;
}

namespace quorane::backend {

class SimDevice;

struct ScriptOptions {
    std::string dataDir;                       // empty: a new temporary folder, removed afterwards
    std::vector<std::string> resourceOverlay;  // --resources
    std::vector<std::string> sceneOverlay;     // --scenes
    std::string scriptDir = ".";               // files named by the script are relative to it
    std::string firstScene = "Intro";
};

struct ScriptHooks {
    // Draws the current frame into a PNG (the desktop renderer, offscreen).
    std::function<Result<void>(Player&, SimDevice&, const std::string& path)> screenshot;
};

int runScript(std::istream& in, std::ostream& out, const ScriptOptions& options, const BehaviourRegistry& registry,
              const ScriptHooks& hooks);

}  // namespace quorane::backend
