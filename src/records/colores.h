#pragma once
// One colour pair of the diary's palette: the box and its swatch, and the box's text, date and icon.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "runtime/ui.h"

namespace quorane {

struct Colores {
    Color Primary{1, 1, 1, 1};
    Color Secondary{0, 0, 0, 1};

    // The palette from its set-up form: [{"Primary": "#rrggbb", "Secondary": ...}], a colour also as
    // {"r": .., "g": .., "b": .., "a": ..} with floats from 0 to 1. Entries it cannot read are skipped.
    static std::vector<Colores> parsePalette(const nlohmann::json& json);
    // The palette as the script driver sees it: [{"Primary": [r, g, b, a], "Secondary": [...]}].
    static nlohmann::json paletteJson(const std::vector<Colores>& palette);
};

}  // namespace quorane
