/*
 * Wraps pugixml so that callers see neither its types nor its exceptions for bad XPath. An
 * XmlDocument owns the parsed tree; an XmlNode is a bare pointer into that tree, so the document
 * has to outlive its nodes. The three parse functions differ in who holds the text, a copy made by
 * pugixml or a buffer kept beside the tree, and share parseError for failures. Both select
 * functions run through selectFrom, which sorts the matches and turns exceptions into error
 * results.
 */
#include "runtime/xml.h"

#include <pugixml.hpp>

#include <exception>

namespace quorane::platform {

// Members are destroyed in reverse order, so doc must stay last: its names and values point into
// the buffers above it. Because the whole struct sits behind a unique_ptr, moving an XmlDocument
// leaves tree, buffers and node handles at their addresses.
struct XmlDocument::Impl {
    // The buffer the parser works in place on, when it was handed over.
    std::string text;
    // Filled by the Bytes overload of parse, as text is by the std::string&& one. Both stay empty
    // when the input came as a view, since load_buffer makes its own copy.
    Bytes bytes;
    pugi::xml_document doc;
};

namespace {

// The pointer is pugixml's internal node pointer under another type, so this cast and the one in
// toData must remain exact inverses. A null pointer becomes a null xml_node, whose accessors give
// empty results; the XmlNode methods rely on that instead of testing for null.
pugi::xml_node toPugi(XmlNodeData* data) { return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(data)); }

XmlNodeData* toData(pugi::xml_node node) { return reinterpret_cast<XmlNodeData*>(node.internal_object()); }

// Whitespace between elements is kept: it is part of an element's inner text.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

const char* describe(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_ok: return "no error";
        case pugi::status_file_not_found: return "file not found";
        case pugi::status_io_error: return "read error";
        case pugi::status_out_of_memory: return "out of memory";
        case pugi::status_internal_error: return "internal parser error";
        case pugi::status_unrecognized_tag: return "unrecognized tag";
        case pugi::status_bad_pi: return "malformed processing instruction";
        case pugi::status_bad_comment: return "malformed comment";
        case pugi::status_bad_cdata: return "malformed CDATA section";
        case pugi::status_bad_doctype: return "malformed DOCTYPE declaration";
        case pugi::status_bad_pcdata: return "malformed character data";
        case pugi::status_bad_start_element: return "malformed start tag";
        case pugi::status_bad_attribute: return "malformed attribute";
        case pugi::status_bad_end_element: return "malformed end tag";
        case pugi::status_end_element_mismatch: return "end tag does not match the start tag";
        case pugi::status_append_invalid_root: return "invalid root";
        case pugi::status_no_document_element: return "the document has no root element";
    }
    // Reached for a status without a case above. The switch has no default, so a compiler that
    // checks enum switches can point out a missing one.
    return "unknown error";
}

Error parseError(const pugi::xml_parse_result& result, std::string_view text) {
    const auto offset = static_cast<std::size_t>(result.offset < 0 ? 0 : result.offset);
    std::size_t line = 1, column = 1;
    // Both bounds are needed: the loop stops at the fault, and an offset beyond the text cannot
    // read past its end.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not the continuation bytes of UTF-8
        }
    }
    std::string message = "invalid XML";
    // A missing root element concerns the document as a whole, so no position is given for it.
    if (result.status != pugi::status_no_document_element) {
        message += " (line ";
        message += std::to_string(line);
        message += ", column ";
        message += std::to_string(column);
        message += ')';
    }
    message += ": ";
    message += describe(result.status);
    return Error{std::move(message)};
}

// The caller supplies `wrap` because the XmlNode constructor that takes a pointer is private: a
// lambda inside a member of XmlNode or XmlDocument may use it, this free function may not.
Result<std::vector<XmlNode>> selectFrom(pugi::xml_node context, const std::string& xpath,
                                         XmlNode (*wrap)(pugi::xml_node)) {
    try {
        pugi::xpath_node_set set = context.select_nodes(xpath.c_str());
        set.sort();  // document order
        std::vector<XmlNode> nodes;
        nodes.reserve(set.size());
        for (const pugi::xpath_node& n : set) {
            // An attribute is not a node this interface offers; select its element instead.
            if (n.node()) nodes.push_back(wrap(n.node()));
        }
        return nodes;
    } catch (const pugi::xpath_exception& e) {
        // Caught ahead of std::exception, its base class; in the other order this message would
        // never be used.
        return Error{"invalid XPath expression \"" + xpath + "\": " + e.what()};
    } catch (const std::exception& e) {
        return Error{"cannot evaluate \"" + xpath + "\": " + e.what()};
    }
}

}  // namespace

// ---- XmlNode ----

std::string XmlNode::name() const {
    const pugi::xml_node n = toPugi(data_);
    // pugixml also names processing instructions and declarations, hence the test of the type.
    return n.type() == pugi::node_element ? std::string(n.name()) : std::string();
}

std::string XmlNode::localName() const {
    std::string full = name();
    const auto colon = full.find(':');
    return colon == std::string::npos ? full : full.substr(colon + 1);
}

bool XmlNode::isElement() const { return toPugi(data_).type() == pugi::node_element; }

bool XmlNode::is(std::string_view name) const {
    const pugi::xml_node n = toPugi(data_);
    return n.type() == pugi::node_element && name == n.name();
}

std::string XmlNode::attribute(std::string_view name, std::string_view fallback) const {
    // The copy supplies the terminating zero that pugixml expects and a string_view need not have.
    // An attribute that is present but empty gives "", not the fallback.
    const pugi::xml_attribute a = toPugi(data_).attribute(std::string(name).c_str());
    return a ? std::string(a.value()) : std::string(fallback);
}

bool XmlNode::hasAttribute(std::string_view name) const {
    return static_cast<bool>(toPugi(data_).attribute(std::string(name).c_str()));
}

std::string XmlNode::innerText() const {
    std::string out;
    appendInnerText(out);
    return out;
}

void XmlNode::appendInnerText(std::string& out) const {
    const pugi::xml_node top = toPugi(data_);
    if (!top) return;
    if (top.type() == pugi::node_pcdata || top.type() == pugi::node_cdata) {
        out += top.value();
        return;
    }
    // Depth-first walk in document order without recursion.
    pugi::xml_node n = top.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        // For <a>x<b>y</b>z</a> the walk takes x, goes down into b for y, climbs back to b and
        // moves on to z, giving "xyz".
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling()) n = n.parent();
        // Back at top, the subtree is finished. Going on to top's own sibling would add text from
        // outside the node.
        if (!n || n == top) break;
        n = n.next_sibling();
    }
}

std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> out;
    for (pugi::xml_node c = toPugi(data_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(XmlNode(toData(c)));
    return out;
}

std::vector<XmlNode> XmlNode::children(std::string_view name) const {
    std::vector<XmlNode> out;
    for (pugi::xml_node c = toPugi(data_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && name == c.name()) out.push_back(XmlNode(toData(c)));
    return out;
}

// May well return a white space text node, since the parser keeps those; callers that want
// elements must test isElement(). Without a child the handle is empty, which ends a sibling loop.
XmlNode XmlNode::firstChild() const { return XmlNode(toData(toPugi(data_).first_child())); }
XmlNode XmlNode::nextSibling() const { return XmlNode(toData(toPugi(data_).next_sibling())); }
XmlNode XmlNode::parent() const { return XmlNode(toData(toPugi(data_).parent())); }

bool XmlNode::isText() const {
    const auto type = toPugi(data_).type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

// The view points into the document's memory and must not be kept longer than the document.
std::string_view XmlNode::textValue() const { return isText() ? std::string_view(toPugi(data_).value()) : std::string_view(); }

Result<std::vector<XmlNode>> XmlNode::select(const std::string& xpath) const {
    // An error of its own, so that an empty handle is not mistaken for an expression that matches
    // nothing, which gives an empty vector.
    if (!data_) return Error{"empty node"};
    return selectFrom(toPugi(data_), xpath, [](pugi::xml_node n) { return XmlNode(toData(n)); });
}

// ---- XmlDocument ----

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it. A
// document that was moved from has no Impl, so select, evaluateString and root must not be called
// on it.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

Result<XmlDocument> XmlDocument::parse(std::string_view text) {
    auto impl = std::make_unique<Impl>();
    const pugi::xml_parse_result result =
        impl->doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result) return parseError(result, text);
    return XmlDocument(std::move(impl));
}

Result<XmlDocument> XmlDocument::parse(std::string&& text) {
    auto impl = std::make_unique<Impl>();
    // Moved to its final place before parsing: the tree will point into these characters, and a
    // short string may store them inside the string object itself.
    impl->text = std::move(text);
    const pugi::xml_parse_result result =
        impl->doc.load_buffer_inplace(impl->text.data(), impl->text.size(), kParseOptions, pugi::encoding_auto);
    if (!result) return parseError(result, impl->text);
    return XmlDocument(std::move(impl));
}

Result<XmlDocument> XmlDocument::parse(Bytes&& bytes) {
    // Empty input takes the copying overload, which never needs a writable buffer, and ends in the
    // error for a missing root element.
    if (bytes.empty()) return parse(std::string_view());
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    const pugi::xml_parse_result result =
        impl->doc.load_buffer_inplace(impl->bytes.data(), impl->bytes.size(), kParseOptions, pugi::encoding_auto);
    if (!result) {
        return parseError(result, std::string_view(reinterpret_cast<const char*>(impl->bytes.data()), impl->bytes.size()));
    }
    return XmlDocument(std::move(impl));
}

Result<std::vector<XmlNode>> XmlDocument::select(const std::string& xpath) const {
    return selectFrom(impl_->doc, xpath, [](pugi::xml_node n) { return XmlNode(toData(n)); });
}

Result<std::string> XmlDocument::evaluateString(const std::string& xpath) const {
    try {
        pugi::xpath_query query(xpath.c_str());
        // XPath converts other result types to a string: a node set gives the text of its first
        // node in document order, or "" when it is empty.
        return std::string(query.evaluate_string(impl_->doc));
    } catch (const pugi::xpath_exception& e) {
        return Error{"invalid XPath expression \"" + xpath + "\": " + e.what()};
    } catch (const std::exception& e) {
        return Error{"cannot evaluate \"" + xpath + "\": " + e.what()};
    }
}

XmlNode XmlDocument::root() const { return XmlNode(toData(impl_->doc.document_element())); }

}  // namespace quorane::platform
