// Every scene file of the app loads, and every field of every behaviour on it finds its element.
#include <gtest/gtest.h>

#include "app/app.h"
#include "backends/common/paths.h"
#include "runtime/scene_loader.h"

namespace quorane {
namespace {

// Instantiates each scene the library names, using the app's full behaviour registry, and binds
// every behaviour's values to the scene's elements. Loading and binding problems gather in one
// list per scene, so a run reports them all; only a scene that fails to load ends the test at
// once.
TEST(Scenes, EverySceneLoadsAndBindsCompletely) {
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    SceneLibrary library({backend::scenesDir()});
    const auto names = library.names();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        auto scene = library.instantiate(name, registry, nullptr);
        ASSERT_TRUE(scene.ok()) << scene.error();
        std::vector<std::string> problems = scene->problems;
        // A scene that names no controller passes; otherwise one of its behaviours must have that
        // class name.
        bool controllerFound = scene->controllerClass.empty();
        for (auto& p : scene->behaviours) {
            bindBehaviour(*p.behaviour, *scene->root, p.values, problems);
            controllerFound = controllerFound || scene->controllerClass == p.behaviour->className();
        }
        EXPECT_TRUE(controllerFound) << name << ": no " << scene->controllerClass;
        for (auto& problem : problems) ADD_FAILURE() << name << ": " << problem;
    }
}

}  // namespace
}  // namespace quorane
