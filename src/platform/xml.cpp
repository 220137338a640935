/*
 * Answers questions about a node by passing its opaque handle to the XmlTree it belongs to, so a
 * node is just two pointers. The handle is tested before the tree is reached, since an empty node
 * has no tree either; such a node answers with an empty value or the fallback, and select() with
 * an error. Selections come back from the tree as raw handles, which wrap() pairs with that tree.
 */
#include "platform/xml.h"

namespace quorane::platform {

namespace {

// `found` must hold a value, since it is dereferenced unchecked: both select() methods return the
// error before calling this.
std::vector<XmlNode> wrap(const XmlTree* tree, Result<std::vector<const void*>> found) {
    std::vector<XmlNode> out;
    out.reserve(found->size());
    for (const void* n : *found) out.emplace_back(tree, n);
    return out;
}

}  // namespace

std::string XmlNode::name() const { return isElement() ? std::string(tree_->name(node_)) : std::string(); }

std::string XmlNode::localName() const {
    std::string full = name();
    // The first colon is the cut: in "osis:verse" it stands at 4, so the local name starts at 5.
    const auto colon = full.find(':');
    return colon == std::string::npos ? full : full.substr(colon + 1);
}

bool XmlNode::isElement() const { return node_ && tree_->kind(node_) == XmlTree::Kind::Element; }

bool XmlNode::is(std::string_view name) const { return isElement() && tree_->name(node_) == name; }

std::string XmlNode::attribute(std::string_view name, std::string_view fallback) const {
    std::string value;
    // The tree's answer decides, not the string, so an attribute present but empty gives "" and
    // not the fallback.
    if (node_ && tree_->attribute(node_, name, value)) return value;
    return std::string(fallback);
}

bool XmlNode::hasAttribute(std::string_view name) const {
    std::string value;
    return node_ && tree_->attribute(node_, name, value);
}

std::string XmlNode::innerText() const {
    std::string out;
    appendInnerText(out);
    return out;
}

void XmlNode::appendInnerText(std::string& out) const {
    if (!node_) return;
    if (isText()) {
        out += tree_->text(node_);
        return;
    }
    // Depth-first walk in document order without recursion.
    const void* top = node_;
    // If the top holds x, an element b around y, then z, the walk visits x, b and y, climbs to b,
    // steps to z and appends "xyz".
    const void* n = tree_->firstChild(top);
    while (n) {
        if (tree_->kind(n) == XmlTree::Kind::Text) out += tree_->text(n);
        if (const void* first = tree_->firstChild(n)) {
            n = first;
            continue;
        }
        while (n && n != top && !tree_->nextSibling(n)) n = tree_->parent(n);
        // Stopping at the top, before its own sibling is taken, keeps text that follows the node
        // out of the result.
        if (!n || n == top) break;
        n = tree_->nextSibling(n);
    }
}

std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> out;
    if (!node_) return out;
    for (const void* c = tree_->firstChild(node_); c; c = tree_->nextSibling(c))
        if (tree_->kind(c) == XmlTree::Kind::Element) out.emplace_back(tree_, c);
    return out;
}

std::vector<XmlNode> XmlNode::children(std::string_view name) const {
    std::vector<XmlNode> out;
    if (!node_) return out;
    for (const void* c = tree_->firstChild(node_); c; c = tree_->nextSibling(c))
        if (tree_->kind(c) == XmlTree::Kind::Element && tree_->name(c) == name) out.emplace_back(tree_, c);
    return out;
}

XmlNode XmlNode::firstChild() const { return node_ ? XmlNode(tree_, tree_->firstChild(node_)) : XmlNode(); }
XmlNode XmlNode::nextSibling() const { return node_ ? XmlNode(tree_, tree_->nextSibling(node_)) : XmlNode(); }
XmlNode XmlNode::parent() const { return node_ ? XmlNode(tree_, tree_->parent(node_)) : XmlNode(); }

bool XmlNode::isText() const { return node_ && tree_->kind(node_) == XmlTree::Kind::Text; }

std::string_view XmlNode::textValue() const { return isText() ? tree_->text(node_) : std::string_view(); }

Result<std::vector<XmlNode>> XmlNode::select(const std::string& xpath) const {
    if (!node_) return Error{"empty node"};
    auto found = tree_->select(node_, xpath);
    // The error is carried over by hand because the two results hold different value types.
    if (!found) return Error{found.error()};
    return wrap(tree_, std::move(found));
}

XmlDocument::XmlDocument(std::unique_ptr<XmlTree> tree) : tree_(std::move(tree)) {}
// Moving hands over the tree without relocating it, so nodes already given out stay valid under
// the new owner.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

Result<std::vector<XmlNode>> XmlDocument::select(const std::string& xpath) const {
    auto found = tree_->select(nullptr, xpath);
    if (!found) return Error{found.error()};
    return wrap(tree_.get(), std::move(found));
}

Result<std::string> XmlDocument::evaluateString(const std::string& xpath) const { return tree_->evaluateString(xpath); }

XmlNode XmlDocument::root() const { return XmlNode(tree_.get(), tree_->root()); }

}  // namespace quorane::platform
