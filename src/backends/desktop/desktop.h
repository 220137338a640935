#pragma once
// The desktop backend's entry points: the windowed app, and offscreen drawing for screenshots.
#include <string>
#include <vector>

#include "platform/result.h"

namespace quorane {
class Player;
class BehaviourRegistry;
}

namespace quorane::backend {

class SimDevice;

struct DesktopOptions {
    std::string dataDir;                       // empty: the XDG default
    std::vector<std::string> resourceOverlay;  // --resources
    std::vector<std::string> sceneOverlay;     // --scenes
    int width = 450, height = 800;
    // --open: the screen shown once the hub has started, instead of the intro.
    std::string openScene;
    // --frame-stats: once a second, a line on standard output with the frames run and drawn so far.
    bool frameStats = false;
    // Tasks (decoding, cutting and encoding photos, copies, downloads) run on worker threads, away from the
    // frames; false runs them between frames on the frame loop's own turn (what a frame would cost without
    // the workers, for measuring).
    bool workOffFrame = true;
    // The workers begin once the window has shown its first frame (DesktopServices::firstFrameShown): the
    // window's own start. Services made for anything else start them at once.
    bool tasksAfterFirstFrame = false;
};

// Opens the window and runs the app until it quits. Returns the process exit status.
int runDesktopApp(const DesktopOptions& options, const BehaviourRegistry& registry);

// A message in a small window of its own, before (or instead of) the app's window; nothing without a display.
void showStartMessage(const std::string& title, const std::string& text);

// Draws the player's current frame offscreen into a PNG file of the 1080 x 1920 canvas.
Result<void> renderScreenshot(Player& player, SimDevice& device, const std::string& path);

}  // namespace quorane::backend
