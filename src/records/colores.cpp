/*
 * Turns JSON into colour pairs and back with one helper for each direction, reading strings or
 * objects but writing arrays, so the written form is not input for parsePalette.
 */
#include "records/colores.h"

#include <string>

#include <nlohmann/json.hpp>

namespace quorane {
namespace {

// Writes to out only on success; a failed read leaves the caller's colour as it was.
bool readColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        bool ok = false;
        Color c = Color::parse(j.get<std::string>(), &ok);
        if (ok) out = c;
        return ok;
    }
    if (j.is_object()) {
        auto part = [&j](const char* k, float fallback) {
            return j.contains(k) && j[k].is_number() ? j[k].get<float>() : fallback;
        };
        // The three keys must exist, but one that holds no number counts as 0. Without "a" the
        // colour is opaque: r 1, g 0, b 0 gives 1, 0, 0, 1.
        if (!j.contains("r") || !j.contains("g") || !j.contains("b")) return false;
        out = Color{part("r", 0), part("g", 0), part("b", 0), part("a", 1)};
        return true;
    }
    return false;
}

nlohmann::json colorJson(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

std::vector<Colores> Colores::parsePalette(const nlohmann::json& json) {
    std::vector<Colores> out;
    if (!json.is_array()) return out;
    for (const auto& item : json) {
        if (!item.is_object() || !item.contains("Primary") || !item.contains("Secondary")) continue;
        Colores c;
        // A skipped entry leaves no gap: the pairs after it move down one position, and notes
        // refer to their colours by position.
        if (readColor(item["Primary"], c.Primary) && readColor(item["Secondary"], c.Secondary)) out.push_back(c);
    }
    return out;
}

nlohmann::json Colores::paletteJson(const std::vector<Colores>& palette) {
    nlohmann::json out = nlohmann::json::array();
    for (const Colores& c : palette)
        out.push_back({{"Primary", colorJson(c.Primary)}, {"Secondary", colorJson(c.Secondary)}});
    return out;
}

}  // namespace quorane
