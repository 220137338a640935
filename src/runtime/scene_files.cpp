/*
 * Reads scenes from XML files with pugixml and turns them into SceneNode trees, which do not
 * depend on the parser. load() fetches a scene and then each document it includes through
 * document(), which searches the folders, converts the first match and caches it, so scenes that
 * include the same theme share one tree. Parse and lookup failures travel back as Error values.
 */
#include "runtime/scene_files.h"

#include <pugixml.hpp>

#include <filesystem>
#include <set>

#include "runtime/scene_loader.h"

namespace quorane {
namespace {

// Elements, their attributes and the first run of character data each holds; comments and processing
// instructions are not kept by the parser.
SceneNode convert(pugi::xml_node node) {
    SceneNode out;
    // The document node is not an element, so its name stays empty and the file's top element
    // becomes its child. That is why callers ask for child("scene").
    if (node.type() == pugi::node_element) out.name = node.name();
    for (pugi::xml_attribute a : node.attributes()) out.attributes.emplace_back(a.name(), a.value());
    bool textSeen = false;
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element) {
            out.children.push_back(convert(c));
        } else if (!textSeen && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)) {
            out.text = c.value();
            textSeen = true;
        }
    }
    return out;
}

}  // namespace

SceneFiles::SceneFiles(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}

bool SceneFiles::has(const std::string& name) const {
    for (auto& d : dirs_)
        if (std::filesystem::is_regular_file(d + "/" + name + ".xml")) return true;
    return false;
}

std::vector<std::string> SceneFiles::names() const {
    // The set sorts the names and lists a scene found in two folders once.
    std::set<std::string> out;
    for (auto& d : dirs_) {
        // With an error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(d, ec))
            if (entry.path().extension() == ".xml" && entry.path().stem().string()[0] != '_')
                out.insert(entry.path().stem().string());
    }
    return {out.begin(), out.end()};
}

Result<std::shared_ptr<const SceneNode>> SceneFiles::document(const std::string& name) {
    // A cached document is not read again, so later changes to its file go unnoticed by this
    // object.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    // The earliest folder wins. A file there that does not parse is an error, not a reason to try
    // the next folder.
    for (auto& d : dirs_) {
        const std::string path = d + "/" + name + ".xml";
        if (!std::filesystem::is_regular_file(path)) continue;
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_file(path.c_str());
        if (!r) return Error{"scene file " + path + ": " + r.description() + " at byte " + std::to_string(r.offset)};
        if (!doc.child("scene") && !doc.child("theme")) return Error{"scene file " + path + ": no <scene> or <theme> element"};
        auto node = std::make_shared<const SceneNode>(convert(doc));
        return cache_.emplace(name, std::move(node)).first->second;
    }
    return Error{"no scene named \"" + name + "\""};
}

Result<LoadedScene> SceneFiles::load(const std::string& name) {
    auto doc = document(name);
    if (!doc) return Error{doc.error()};
    LoadedScene out;
    out.document = *doc;
    // A theme has no scene child and loads with no includes. Includes go one level deep: those of
    // an included file are not followed.
    if (const SceneNode* scene = out.document->child("scene")) {
        for (const SceneNode* inc : scene->childrenNamed("include")) {
            auto shared = document(inc->attribute("src"));
            // The inner message completes the sentence: scene "menu" includes no scene named
            // "_dark".
            if (!shared) return Error{"scene \"" + name + "\" includes " + shared.error()};
            out.includes.push_back(*shared);
        }
    }
    return out;
}

Result<SceneNode> SceneFiles::parse(const std::string& text) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_string(text.c_str());
    if (!r) return Error{std::string("scene text: ") + r.description()};
    return convert(doc);
}

// The library of scene files, and scene text read directly, need the parser; the library itself does not.
SceneLibrary::SceneLibrary(std::vector<std::string> dirs) : SceneLibrary(std::make_unique<SceneFiles>(std::move(dirs))) {}

// The document is built with no include list, so an include element in the text brings in no
// styles or templates.
Result<SceneInstance> SceneLibrary::instantiateText(const std::string& text, const BehaviourRegistry& registry,
                                                    platform::Audio* audio) {
    auto doc = SceneFiles::parse(text);
    if (!doc) return Error{doc.error()};
    return instantiateDocument(*doc, registry, audio);
}

}  // namespace quorane
