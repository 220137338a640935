#pragma once
// The document a scene is built from: elements with a name, attributes in the order written, child elements
// and the text they hold. Scene files are read into it on a device that has them, and a prepared bundle (JSON,
// written when the app is built) is read into it where there are no scene files to parse.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quorane {

struct SceneNode {
    std::string name;  // the element's name; empty for the document that holds the top element
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<SceneNode> children;                              // child elements in document order
    std::string text;  // the first run of character data directly inside the element

    // An attribute's value, or `fallback` when the element has none of that name.
    std::string attribute(std::string_view key, std::string_view fallback = {}) const;
    bool has(std::string_view key) const;
    // Attribute values read as numbers and flags; `fallback` when the attribute is missing. A number reads
    // as far as it goes ("12px" is 12); integers may be written in hexadecimal ("0x1F"); a flag is true when
    // it starts with 1, t, T, y or Y.
    float asFloat(std::string_view key, float fallback = 0) const;
    int asInt(std::string_view key, int fallback = 0) const;
    unsigned asUint(std::string_view key, unsigned fallback = 0) const;
    bool asBool(std::string_view key, bool fallback = false) const;

    // The first child element of that name, or null.
    const SceneNode* child(std::string_view childName) const;
    // The first child element, or null.
    const SceneNode* firstChild() const { return children.empty() ? nullptr : &children.front(); }
    std::vector<const SceneNode*> childrenNamed(std::string_view childName) const;

    friend bool operator==(const SceneNode&, const SceneNode&) = default;
};

// The prepared form of a node: {"n": name, "a": [[key, value], ...], "c": [children], "t": text}, each member
// left out when empty.
nlohmann::json toJson(const SceneNode& node);
Result<SceneNode> sceneNodeFromJson(const nlohmann::json& json);

}  // namespace quorane
