#include "runtime/prepared_scenes.h"

namespace quorane {
namespace {

constexpr const char* kFormat = "quorane-scenes";
constexpr int kVersion = 1;

}  // namespace

Result<PreparedScenes> PreparedScenes::parse(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Error{"prepared scenes: not a JSON object"};
    if (json.value("format", std::string()) != kFormat) return Error{"prepared scenes: not a scene bundle"};
    if (!json.contains("version") || json["version"] != kVersion)
        return Error{"prepared scenes: version " + json.value("version", nlohmann::json()).dump() +
                     " is not one this app reads"};
    const auto scenes = json.find("scenes");
    if (scenes == json.end() || !scenes->is_object()) return Error{"prepared scenes: no \"scenes\" object"};
    PreparedScenes out;
    for (const auto& item : scenes->items()) {
        const std::string& name = item.key();
        const nlohmann::json& entry = item.value();
        const auto fail = [&](const std::string& what) { return Error{"prepared scene \"" + name + "\": " + what}; };
        if (!entry.is_object() || !entry.contains("document")) return fail("no document");
        auto doc = sceneNodeFromJson(entry["document"]);
        if (!doc) return fail(doc.error());
        LoadedScene scene;
        scene.document = std::make_shared<const SceneNode>(std::move(*doc));
        if (auto inc = entry.find("includes"); inc != entry.end()) {
            if (!inc->is_array()) return fail("the includes are not a list");
            for (const auto& one : *inc) {
                auto shared = sceneNodeFromJson(one);
                if (!shared) return fail(shared.error());
                scene.includes.push_back(std::make_shared<const SceneNode>(std::move(*shared)));
            }
        }
        out.scenes_.emplace(name, std::move(scene));
    }
    return out;
}

Result<nlohmann::json> PreparedScenes::prepare(SceneSource& from) {
    nlohmann::json scenes = nlohmann::json::object();
    for (const std::string& name : from.names()) {
        auto scene = from.load(name);
        if (!scene) return Error{scene.error()};
        nlohmann::json includes = nlohmann::json::array();
        for (const auto& inc : scene->includes) includes.push_back(toJson(*inc));
        scenes[name] = {{"document", toJson(*scene->document)}, {"includes", std::move(includes)}};
    }
    return nlohmann::json{{"format", kFormat}, {"version", kVersion}, {"scenes", std::move(scenes)}};
}

bool PreparedScenes::has(const std::string& name) const { return scenes_.count(name) != 0; }

std::vector<std::string> PreparedScenes::names() const {
    std::vector<std::string> out;
    for (const auto& [name, scene] : scenes_) out.push_back(name);
    return out;
}

Result<LoadedScene> PreparedScenes::load(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return Error{"no scene named \"" + name + "\""};
    return it->second;
}

}  // namespace quorane
