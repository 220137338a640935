// Screenshots for `quorane script`: the player's current frame drawn by the desktop renderer on an offscreen
// software canvas, saved as a PNG. Works with no display.
#include <iostream>
#include <memory>

#include "backends/desktop/desktop.h"
#include "backends/desktop/renderer.h"
#include "backends/sim/sim_app.h"
#include "runtime/player.h"

namespace quorane::backend {

Result<void> renderScreenshot(Player& player, SimDevice& device, const std::string& path) {
    // One canvas for the process: SDL, the fonts and the texture caches are set up once.
    static std::unique_ptr<OffscreenCanvas> canvas;
    static std::string failure;
    if (!canvas && failure.empty()) {
        auto made = OffscreenCanvas::create();
        if (made) {
            canvas = std::move(*made);
            if (!canvas->fonts().usable())
                std::cerr << "quorane: screenshots have no text: " << canvas->fonts().problem() << "\n";
        } else {
            failure = made.error();
        }
    }
    if (!canvas) return Error{failure};
    if (!player.sceneRoot()) return Error{"screenshot: no scene is open"};
    canvas->renderer().setResources(device.resources.get());
    // The picture is laid out with the fonts it is drawn with, as in the window; the scripts' own layout stays
    // the portable estimate, so what they query does not depend on the fonts a machine has.
    if (canvas->fonts().usable()) player.setTextMeasurer(canvas->fonts().measurer());
    player.layout();
    canvas->draw(*player.sceneRoot());
    auto saved = canvas->savePng(path);
    if (canvas->fonts().usable()) {
        player.setTextMeasurer(estimateTextHeight());
        player.layout();
    }
    return saved;
}

}  // namespace quorane::backend
