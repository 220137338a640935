#pragma once
// Scenes: the declarative set-up of a screen, read from scene files at run time or from the bundle prepared
// from them when the app is built. See docs/ARCHITECTURE.md for the format. A scene file describes the element tree, styles and markup templates, animator looks, audio
// players, and the behaviours with their set-up values; fields bind to elements by name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "runtime/scene_node.h"
#include "runtime/scene_source.h"
#include "runtime/scenes.h"
#include "runtime/ui.h"

namespace quorane {

namespace platform {
class Audio;
}

// Set-up values of one behaviour: `<set field="..." value="..."/>`, lists of `<item>`, or JSON.
struct SetupValues {
    std::map<std::string, std::string> scalars;
    std::map<std::string, std::vector<std::string>> lists;
    std::map<std::string, nlohmann::json> json;
};

struct PendingBehaviour {
    Element* element;
    Behaviour* behaviour;
    SetupValues values;
};

struct SceneInstance {
    std::unique_ptr<Element> root;
    std::string controllerClass;
    std::vector<PendingBehaviour> behaviours;  // in document order
    std::vector<std::string> problems;
};

class SceneLibrary {
public:
    explicit SceneLibrary(std::unique_ptr<SceneSource> source);
    // The scene files of these folders, searched in order for "NAME.xml" (read by runtime/scene_files.cpp).
    explicit SceneLibrary(std::vector<std::string> dirs);
    ~SceneLibrary();
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;
    // Builds a fresh element tree for the scene, with its behaviours made but not yet bound or woken.
    Result<SceneInstance> instantiate(const std::string& name, const BehaviourRegistry& registry,
                                      platform::Audio* audio);
    // Builds a scene from a document of its own, with no includes.
    Result<SceneInstance> instantiateDocument(const SceneNode& document, const BehaviourRegistry& registry,
                                              platform::Audio* audio);
    // Parses scene text directly (tests; read by runtime/scene_files.cpp).
    Result<SceneInstance> instantiateText(const std::string& text, const BehaviourRegistry& registry,
                                          platform::Audio* audio);

private:
    std::unique_ptr<SceneSource> source_;
};

// Binds a behaviour's fields: elements by name from `root`, values from the set-up. Every field that names a
// missing element is reported at once, with the scene and the field.
void bindBehaviour(Behaviour& behaviour, Element& root, const SetupValues& values, std::vector<std::string>& problems);

// Field values as JSON, and the state the behaviour shows beside them: what the script driver reads.
struct Reflection {
    std::map<std::string, std::function<nlohmann::json()>> fields;
    std::vector<std::string> order;  // field names in declaration order, then the state's
    std::map<std::string, Element*> elements;                  // element fields
    std::map<std::string, std::vector<Element*>> elementLists;  // element-list fields
};
Reflection reflect(Behaviour& behaviour);

}  // namespace quorane
