// Every scene opened from the prepared bundle is the scene its file gives: the same element tree with every
// property, the same animators, particle effects and behaviours with their set-up values.
#include <gtest/gtest.h>

#include "app/app.h"
#include "backends/common/paths.h"
#include "runtime/animator.h"
#include "runtime/particles.h"
#include "runtime/prepared_scenes.h"
#include "runtime/scene_files.h"
#include "runtime/scene_loader.h"

namespace quorane {
namespace {

// Every difference between two elements and their subtrees, named by the element's path.
void compare(const Element& a, const Element& b, const std::string& path, std::vector<std::string>& out) {
    // The path grows by one name per level: the root starts from an empty path, so a child "b" of
    // root "a" reports as "/a/b". It uses the first tree's names, even where the second differs.
    const std::string here = path + "/" + a.name;
    if (a.name != b.name) out.push_back(here + ": named \"" + b.name + "\"");
    Element::forEachProperty([&](const PropertyInfo& p, auto get, auto) {
        // Values must match exactly, with no tolerance for floats.
        if (!(get(a) == get(b))) out.push_back(here + ": " + p.name);
    });
    // Presence is compared first, so the branch below can dereference both animators: once a has
    // one and the flags agree, b has one too.
    if (bool(a.animator) != bool(b.animator)) out.push_back(here + ": animator");
    else if (a.animator && (a.animator->declared() != b.animator->declared() ||
                            a.animator->bools() != b.animator->bools() || a.animator->ints() != b.animator->ints()))
        out.push_back(here + ": animator looks or values");
    if (bool(a.particles()) != bool(b.particles())) out.push_back(here + ": particles");
    else if (a.particles() && !(a.particles()->settings() == b.particles()->settings()))
        out.push_back(here + ": particle settings");
    // Only the class names and their order are compared here; the test compares the values through
    // the pending behaviours.
    std::vector<std::string> classesA, classesB;
    for (auto& x : a.behaviours) classesA.push_back(x->className());
    for (auto& x : b.behaviours) classesB.push_back(x->className());
    if (classesA != classesB) out.push_back(here + ": behaviours");
    if (a.children.size() != b.children.size()) {
        out.push_back(here + ": " + std::to_string(b.children.size()) + " children");
        // Children are paired by index, so with unequal counts the loop below could run past the
        // shorter list.
        return;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) compare(*a.children[i], *b.children[i], here, out);
}

// What a behaviour's fields hold once bound, as the script driver shows them.
nlohmann::json boundFields(PendingBehaviour& p, Element& root, std::vector<std::string>& problems) {
    // Binding must come before the read, since the fields hold the set-up values only afterwards.
    // Problems are appended to the caller's list, which gathers them over a whole scene.
    bindBehaviour(*p.behaviour, root, p.values, problems);
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, get] : reflect(*p.behaviour).fields) out[name] = get();
    return out;
}

TEST(PreparedScenes, EverySceneIsTheSceneItsFileGives) {
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    SceneFiles files({backend::scenesDir()});
    auto bundle = PreparedScenes::prepare(files);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    // The bundle goes out to text and back, so writing and parsing are tested along with
    // preparing.
    auto prepared = PreparedScenes::parse(bundle->dump());
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    // With equal name lists, the loop over the files' scenes also covers each scene of the bundle.
    ASSERT_EQ(prepared->names(), files.names());

    SceneLibrary fromFiles({backend::scenesDir()});
    SceneLibrary fromBundle(std::make_unique<PreparedScenes>(std::move(*prepared)));
    for (const std::string& name : fromFiles.names()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fromBundle.has(name));
        auto a = fromFiles.instantiate(name, registry, nullptr);
        auto b = fromBundle.instantiate(name, registry, nullptr);
        ASSERT_TRUE(a.ok()) << a.error();
        ASSERT_TRUE(b.ok()) << b.error();
        EXPECT_EQ(a->controllerClass, b->controllerClass);
        // A scene may have problems, as long as both sources report the same ones.
        EXPECT_EQ(a->problems, b->problems);
        std::vector<std::string> differences;
        // This runs before any behaviour is bound, so it compares the trees as they were loaded.
        compare(*a->root, *b->root, "", differences);
        for (auto& d : differences) ADD_FAILURE() << d;
        // The loop indexes both lists with one counter, so a difference in length has to end the
        // test here.
        ASSERT_EQ(a->behaviours.size(), b->behaviours.size());
        std::vector<std::string> problemsA, problemsB;
        for (std::size_t i = 0; i < a->behaviours.size(); ++i) {
            PendingBehaviour& pa = a->behaviours[i];
            PendingBehaviour& pb = b->behaviours[i];
            EXPECT_EQ(pa.element->name, pb.element->name);
            EXPECT_EQ(pa.values.scalars, pb.values.scalars);
            EXPECT_EQ(pa.values.lists, pb.values.lists);
            // The written text is stricter than JSON equality, which takes 1 and 1.0 as the same
            // number.
            EXPECT_EQ(nlohmann::json(pa.values.json).dump(), nlohmann::json(pb.values.json).dump());
            // Each behaviour is bound once, against its own tree.
            EXPECT_EQ(boundFields(pa, *a->root, problemsA), boundFields(pb, *b->root, problemsB))
                << pa.behaviour->className();
        }
        EXPECT_EQ(problemsA, problemsB);
    }
}

TEST(PreparedScenes, ABundleThatIsNotOneIsRefused) {
    // Each text passes the checks of the ones before it and fails at a later one: [["x"]] is an
    // attribute list whose only entry has one string instead of two.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "not a JSON object"},
        {R"({"format": "other", "version": 1, "scenes": {}})", "not a scene bundle"},
        {R"({"format": "quorane-scenes", "version": 2, "scenes": {}})", "version 2"},
        {R"({"format": "quorane-scenes", "version": 1, "scenes": {"A": {"document": {"a": [["x"]]}}}})",
         "prepared scene \"A\": an attribute of the document is not a pair of strings"},
        {R"({"format": "quorane-scenes", "version": 1, "scenes": {"A": {"document": {}, "includes": ["_theme"]}}})",
         "prepared scene \"A\": includes \"_theme\", which the bundle does not hold"},
    };
    for (const auto& [text, message] : cases) {
        auto parsed = PreparedScenes::parse(text);
        ASSERT_FALSE(parsed.ok()) << text;
        // The expected message is only a fragment, so the error may say more around it.
        EXPECT_NE(parsed.error().find(message), std::string::npos) << parsed.error();
    }
}

}  // namespace
}  // namespace quorane
