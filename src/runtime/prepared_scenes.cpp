/*
 * Converts between a set of scenes and one JSON bundle, and serves scenes out of a bundle that has
 * been read. prepare() loads every scene another source names and writes its document with the
 * keys of its includes, while the included documents go into a common table. parse() goes the
 * other way: it checks format and version, reads the common table, then ties each scene to its
 * includes. A failure anywhere in parse() returns an Error, so a half-read bundle is not handed
 * out.
 */
#include "runtime/prepared_scenes.h"

namespace quorane {
namespace {

constexpr const char* kFormat = "quorane-scenes";
constexpr int kVersion = 1;

}  // namespace

Result<PreparedScenes> PreparedScenes::parse(std::string_view text) {
    // The false argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Error{"prepared scenes: not a JSON object"};
    if (json.value("format", std::string()) != kFormat) return Error{"prepared scenes: not a scene bundle"};
    // contains() has to come first, because json is const and operator[] must not be used on a
    // missing key there. A bundle without a version is reported as version null.
    if (!json.contains("version") || json["version"] != kVersion)
        return Error{"prepared scenes: version " + json.value("version", nlohmann::json()).dump() +
                     " is not one this app reads"};
    const auto scenes = json.find("scenes");
    if (scenes == json.end() || !scenes->is_object()) return Error{"prepared scenes: no \"scenes\" object"};
    // The documents scenes include, each read once and shared by every scene that includes it.
    std::map<std::string, std::shared_ptr<const SceneNode>> shared;
    // This table must be complete before the scenes are read, as their includes are looked up in
    // it. It may be absent if no scene includes anything.
    if (auto found = json.find("shared"); found != json.end()) {
        if (!found->is_object()) return Error{"prepared scenes: \"shared\" is not an object"};
        for (const auto& item : found->items()) {
            auto doc = sceneNodeFromJson(item.value());
            if (!doc) return Error{"prepared shared document \"" + item.key() + "\": " + doc.error()};
            shared.emplace(item.key(), std::make_shared<const SceneNode>(std::move(*doc)));
        }
    }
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
                // An item that is not a string counts as not found, so get() is not called on the
                // wrong type; dump() can print either kind in the message.
                const auto it = one.is_string() ? shared.find(one.get<std::string>()) : shared.end();
                if (it == shared.end()) return fail("includes " + one.dump() + ", which the bundle does not hold");
                scene.includes.push_back(it->second);
            }
        }
        out.scenes_.emplace(name, std::move(scene));
    }
    return out;
}

Result<nlohmann::json> PreparedScenes::prepare(SceneSource& from) {
    nlohmann::json scenes = nlohmann::json::object();
    nlohmann::json shared = nlohmann::json::object();
    for (const std::string& name : from.names()) {
        auto scene = from.load(name);
        if (!scene) return Error{scene.error()};
        const SceneNode* top = scene->document->child("scene");
        const auto includeNames = top ? top->childrenNamed("include") : std::vector<const SceneNode*>();
        nlohmann::json includes = nlohmann::json::array();
        for (std::size_t i = 0; i < scene->includes.size(); ++i) {
            // Include i is matched with the i-th include element. Should there be more documents
            // than elements, the scene's name and the index make the key: "menu#1" for the second
            // document of "menu".
            const std::string key = i < includeNames.size() ? includeNames[i]->attribute("src") : name + "#" + std::to_string(i);
            // The first scene to bring a key in writes its document; later ones refer to it.
            if (!shared.contains(key)) shared[key] = toJson(*scene->includes[i]);
            includes.push_back(key);
        }
        scenes[name] = {{"document", toJson(*scene->document)}, {"includes", std::move(includes)}};
    }
    return nlohmann::json{{"format", kFormat}, {"version", kVersion}, {"scenes", std::move(scenes)}, {"shared", std::move(shared)}};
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
