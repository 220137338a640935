/*
 * Gives typed access to the attributes and children of a scene node, and converts whole node trees
 * to JSON and back. The attribute readers share one lookup and use the caller's fallback only when
 * the key is absent; text that is present but malformed is still converted. The two JSON functions
 * recurse through the children and must agree on the keys "n", "a", "c" and "t".
 */
#include "runtime/scene_node.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quorane {
namespace {

// The first match wins when a key is repeated. The pointer refers into the node's own attributes,
// so it must not outlive them or a change to the list.
const std::string* find(const SceneNode& node, std::string_view key) {
    for (const auto& [k, v] : node.attributes)
        if (k == key) return &v;
    return nullptr;
}

// Integers as written in decimal or, after "0x", in hexadecimal; out of range values stop at the limit.
long long readInteger(const std::string& v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r')) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    // The base is fixed rather than detected, so a leading zero does not mean octal: "010" is ten.
    int base = 10;
    if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    const long long value = std::strtoll(v.c_str() + i, nullptr, base);
    return negative ? -value : value;
}

}  // namespace

std::string SceneNode::attribute(std::string_view key, std::string_view fallback) const {
    const std::string* v = find(*this, key);
    return v ? *v : std::string(fallback);
}

bool SceneNode::has(std::string_view key) const { return find(*this, key) != nullptr; }

float SceneNode::asFloat(std::string_view key, float fallback) const {
    const std::string* v = find(*this, key);
    return v ? static_cast<float>(std::strtod(v->c_str(), nullptr)) : fallback;
}

// Clamps instead of wrapping: with a 32-bit int, "0xFFFFFFFF" reads as 2147483647, while asUint
// keeps it as 4294967295.
int SceneNode::asInt(std::string_view key, int fallback) const {
    const std::string* v = find(*this, key);
    if (!v) return fallback;
    const long long n = readInteger(*v);
    return n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

unsigned SceneNode::asUint(std::string_view key, unsigned fallback) const {
    const std::string* v = find(*this, key);
    if (!v) return fallback;
    const long long n = readInteger(*v);
    return n < 0 ? 0u : n > static_cast<long long>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(n);
}

bool SceneNode::asBool(std::string_view key, bool fallback) const {
    const std::string* v = find(*this, key);
    if (!v) return fallback;
    // Only the first character decides, so "yes" and "True" are true, while "on", " true" and an
    // empty value are false.
    if (v->empty()) return false;
    const char c = (*v)[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

const SceneNode* SceneNode::child(std::string_view childName) const {
    for (const SceneNode& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

std::vector<const SceneNode*> SceneNode::childrenNamed(std::string_view childName) const {
    std::vector<const SceneNode*> out;
    for (const SceneNode& c : children)
        if (c.name == childName) out.push_back(&c);
    return out;
}

// Empty parts are left out, and the reader takes a missing key as empty. Attributes are written as
// pairs in a list, not as an object, which keeps their order and any repeated keys.
nlohmann::json toJson(const SceneNode& node) {
    nlohmann::json out = nlohmann::json::object();
    if (!node.name.empty()) out["n"] = node.name;
    if (!node.attributes.empty()) {
        auto& a = out["a"] = nlohmann::json::array();
        for (const auto& [k, v] : node.attributes) a.push_back(nlohmann::json::array({k, v}));
    }
    if (!node.children.empty()) {
        auto& c = out["c"] = nlohmann::json::array();
        for (const SceneNode& child : node.children) c.push_back(toJson(child));
    }
    if (!node.text.empty()) out["t"] = node.text;
    return out;
}

Result<SceneNode> sceneNodeFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return Error{"a scene node is not a JSON object"};
    SceneNode node;
    if (auto it = json.find("n"); it != json.end()) {
        if (!it->is_string()) return Error{"a scene node's name is not a string"};
        node.name = it->get<std::string>();
    }
    // Built after the name is read so that later errors can say which element is at fault, such as
    // "<item>".
    const std::string where = node.name.empty() ? std::string("the document") : "<" + node.name + ">";
    if (auto it = json.find("a"); it != json.end()) {
        if (!it->is_array()) return Error{"the attributes of " + where + " are not a list"};
        for (const auto& pair : *it) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return Error{"an attribute of " + where + " is not a pair of strings"};
            node.attributes.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    }
    if (auto it = json.find("c"); it != json.end()) {
        if (!it->is_array()) return Error{"the children of " + where + " are not a list"};
        node.children.reserve(it->size());
        for (const auto& c : *it) {
            auto child = sceneNodeFromJson(c);
            // The first bad child ends the whole read, and its message passes up unchanged, naming
            // the innermost node.
            if (!child) return Error{child.error()};
            node.children.push_back(std::move(*child));
        }
    }
    if (auto it = json.find("t"); it != json.end()) {
        if (!it->is_string()) return Error{"the text of " + where + " is not a string"};
        node.text = it->get<std::string>();
    }
    return node;
}

}  // namespace quorane
