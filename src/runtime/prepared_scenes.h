#pragma once
// The scenes prepared when the app is built: one JSON bundle holding every scene's document and the
// documents the scenes include (themes), resolved by name when the bundle is written, so that a backend with
// no scene files and no XML parser opens screens from it alone.
//
//   {"format": "quorane-scenes", "version": 1,
//    "scenes": {"NAME": {"document": NODE, "includes": ["_theme", ...]}, ...},
//    "shared": {"_theme": NODE, ...}}
//
// NODE is a scene node as runtime/scene_node.h writes it; an include names a document of "shared".
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene_source.h"

namespace quorane {

class PreparedScenes final : public SceneSource {
public:
    static Result<PreparedScenes> parse(std::string_view text);
    // The bundle of every scene `from` names.
    static Result<nlohmann::json> prepare(SceneSource& from);

    bool has(const std::string& name) const override;
    std::vector<std::string> names() const override;
    Result<LoadedScene> load(const std::string& name) override;

private:
    std::map<std::string, LoadedScene> scenes_;
};

}  // namespace quorane
