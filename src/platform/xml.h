#pragma once
// XML documents with XPath node selection, a platform service: a backend parses with the XML library it has
// (the browser with its own parser and XPath evaluation). A document is parsed once from text and queried
// as often as needed; nodes are light handles that stay valid while their document lives.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::platform {

class XmlTree;

class XmlNode {
public:
    XmlNode() = default;
    // A node of `tree`, as the tree names it (null: no node).
    XmlNode(const XmlTree* tree, const void* node) : tree_(node ? tree : nullptr), node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNode& other) const { return node_ == other.node_; }

    // The element's name as written ("osis:verse" keeps its prefix); empty for a node that is not an element.
    std::string name() const;
    // The name without a namespace prefix ("osis:verse" -> "verse").
    std::string localName() const;
    bool isElement() const;
    // An element whose name is exactly `name`.
    bool is(std::string_view name) const;
    // The value of an attribute, or `fallback` when the element has none of that name.
    std::string attribute(std::string_view name, std::string_view fallback = {}) const;
    bool hasAttribute(std::string_view name) const;
    // The concatenation of all text inside the node (character data and CDATA sections, at any depth).
    std::string innerText() const;
    // Appends the inner text to `out` (no temporary string).
    void appendInnerText(std::string& out) const;

    // Child elements in document order; with a name, only those of that exact name.
    std::vector<XmlNode> children() const;
    std::vector<XmlNode> children(std::string_view name) const;
    XmlNode firstChild() const;   // first child node of any kind
    XmlNode nextSibling() const;  // next sibling node of any kind
    XmlNode parent() const;
    // Character data of a text node (text or CDATA); empty for other nodes.
    std::string_view textValue() const;
    bool isText() const;

    // Nodes an XPath expression selects with this node as the context node, in document order.
    Result<std::vector<XmlNode>> select(const std::string& xpath) const;

    const void* handle() const { return node_; }

private:
    const XmlTree* tree_ = nullptr;
    const void* node_ = nullptr;
};

// A parsed document as a backend's XML library holds it. Nodes are the library's own, passed as opaque
// handles; a null handle is no node.
class XmlTree {
public:
    enum class Kind { Element, Text, Other };
    virtual ~XmlTree() = default;
    virtual const void* root() const = 0;  // the document's first element
    virtual Kind kind(const void* node) const = 0;
    virtual std::string_view name(const void* node) const = 0;  // an element's name
    virtual std::string_view text(const void* node) const = 0;  // a text node's character data
    // The attribute's value, or false when the element has none of that name.
    virtual bool attribute(const void* node, std::string_view name, std::string& value) const = 0;
    virtual const void* firstChild(const void* node) const = 0;
    virtual const void* nextSibling(const void* node) const = 0;
    virtual const void* parent(const void* node) const = 0;
    // The nodes an XPath expression selects from `context` (null: the document), in document order; an
    // attribute selected stands for its element.
    virtual Result<std::vector<const void*>> select(const void* context, const std::string& xpath) const = 0;
    virtual Result<std::string> evaluateString(const std::string& xpath) const = 0;
};

class XmlDocument {
public:
    explicit XmlDocument(std::unique_ptr<XmlTree> tree);
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // Nodes an XPath expression selects over the whole document, in document order. An expression that is
    // not valid XPath, or that yields no node set, gives an error.
    Result<std::vector<XmlNode>> select(const std::string& xpath) const;
    // The value of an XPath expression as a string ("string(//a)", "count(//b)"), or an error.
    Result<std::string> evaluateString(const std::string& xpath) const;
    // The first element of the document (its root element); empty when there is none.
    XmlNode root() const;

private:
    std::unique_ptr<XmlTree> tree_;
};

// The service that parses documents.
class XmlParser {
public:
    virtual ~XmlParser() = default;
    // Parses a whole document. The error names the line and column of the first fault.
    virtual Result<XmlDocument> parse(std::string_view text) const = 0;
    // Parses text the document then keeps, without copying it.
    virtual Result<XmlDocument> parse(std::string&& text) const = 0;
    virtual Result<XmlDocument> parse(Bytes&& bytes) const = 0;
};

}  // namespace quorane::platform
