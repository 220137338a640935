#pragma once
// Scene files ("NAME.xml") read from folders at run time, each parsed once. A scene's `<include src="..."/>`
// names another file of the folders (a theme, "_theme"), whose styles and templates come first.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scene_source.h"

namespace quorane {

class SceneFiles final : public SceneSource {
public:
    // Folders searched in order for "NAME.xml".
    explicit SceneFiles(std::vector<std::string> dirs);
    bool has(const std::string& name) const override;
    std::vector<std::string> names() const override;
    Result<LoadedScene> load(const std::string& name) override;

    // Reads scene text into its document (the document node, holding the top element).
    static Result<SceneNode> parse(const std::string& text);

private:
    Result<std::shared_ptr<const SceneNode>> document(const std::string& name);
    std::vector<std::string> dirs_;
    std::map<std::string, std::shared_ptr<const SceneNode>> cache_;
};

}  // namespace quorane
