#pragma once
// Where a scene library finds its scenes: the scene files of a folder, read at run time, or the prepared
// bundle written from them when the app is built.
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"
#include "runtime/scene_node.h"

namespace quorane {

// A scene's document and, in the order the scene names them, the documents it includes (themes).
struct LoadedScene {
    std::shared_ptr<const SceneNode> document;
    std::vector<std::shared_ptr<const SceneNode>> includes;
};

class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool has(const std::string& name) const = 0;
    // The scenes a screen can open, by name (shared files such as themes are not among them).
    virtual std::vector<std::string> names() const = 0;
    virtual Result<LoadedScene> load(const std::string& name) = 0;
};

}  // namespace quorane
