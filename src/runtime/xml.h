#pragma once
// XML documents with XPath node selection. A document is parsed once from text and queried as often as
// needed; nodes are light handles that stay valid while their document lives.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::platform {

struct XmlNodeData;  // the parser's own node, never seen outside the implementation

class XmlNode {
public:
    XmlNode() = default;

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const XmlNode& other) const { return data_ == other.data_; }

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

private:
    friend class XmlDocument;
    explicit XmlNode(XmlNodeData* data) : data_(data) {}
    XmlNodeData* data_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // Parses a whole document. The error names the line and column of the first fault.
    static Result<XmlDocument> parse(std::string_view text);
    // Parses text the document then keeps, without copying it.
    static Result<XmlDocument> parse(std::string&& text);
    static Result<XmlDocument> parse(Bytes&& bytes);

    // Nodes an XPath expression selects over the whole document, in document order. An expression that is
    // not valid XPath, or that yields no node set, gives an error.
    Result<std::vector<XmlNode>> select(const std::string& xpath) const;
    // The value of an XPath expression as a string ("string(//a)", "count(//b)"), or an error.
    Result<std::string> evaluateString(const std::string& xpath) const;
    // The first element of the document (its root element); empty when there is none.
    XmlNode root() const;

private:
    struct Impl;
    explicit XmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorane::platform
