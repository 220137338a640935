/*
 * Checks XML against size and tag limits, parses it with pugixml and offers the result through
 * XmlTree as opaque node handles. The limits come first, then the load, then the depth check on
 * the finished tree, and a failure at any step discards the tree. For a string_view pugixml makes
 * its own copy; the other overloads move the input into the PugiTree and parse it in place.
 * Handles point to pugixml's own nodes, so they are valid only while that tree lives.
 */
#include "backends/common/pugi_xml.h"

#include <pugixml.hpp>

#include <cstring>
#include <exception>

namespace quorane::backend {

using platform::Bytes;
using platform::XmlDocument;
using platform::XmlTree;

namespace {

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
    return "unknown error";
}

Error parseError(const pugi::xml_parse_result& result, std::string_view text) {
    const auto offset = static_cast<std::size_t>(result.offset < 0 ? 0 : result.offset);
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not the continuation bytes of UTF-8
        }
    }
    std::string message = "invalid XML";
    // A missing root element has no single place in the text to point at, so no position is given.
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

// What a document may hold before it is parsed: the parser keeps a node of some 64 bytes for each element
// and each run of text, so their number is bounded by the tags the text has ('<'), and the text by its size.
constexpr std::size_t kMaxXmlBytes = 256u * 1024u * 1024u;
// An element with a separate end tag uses two of these, a self-closed one uses one.
constexpr std::size_t kMaxXmlTags = 4'000'000;
// How deep elements may nest, looked at once the document is parsed.
constexpr int kMaxXmlDepth = 1000;

Result<void> checkBeforeParsing(const char* data, std::size_t size) {
    if (size > kMaxXmlBytes)
        return Error{"the XML document is too large (" + std::to_string(size) + " bytes; at most " +
                     std::to_string(kMaxXmlBytes / (1024 * 1024)) + " MB)"};
    std::size_t tags = 0;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '<', std::size_t(data + size - p))));
         ++p)
        if (++tags > kMaxXmlTags)
            return Error{"the XML document has too many elements (over " + std::to_string(kMaxXmlTags) + ")"};
    return {};
}

// Walks the tree without recursion, so a deep document cannot use up the call stack here.
// Top-level nodes have depth 0 and text counts as a level: for an element a holding b holding
// text, the depths are 0, 1 and 2.
Result<void> checkDepth(const pugi::xml_document& doc) {
    int depth = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (pugi::xml_node child = n.first_child()) {
            if (++depth > kMaxXmlDepth)
                return Error{"the XML document nests elements too deeply (over " + std::to_string(kMaxXmlDepth) + ")"};
            n = child;
            continue;
        }
        // Climbs until a node has a following sibling. After the last node the climb goes past the
        // document itself and n becomes empty, which ends the walk.
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n) n = n.next_sibling();
    }
    return {};
}

pugi::xml_node toPugi(const void* node) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node)));
}

// An empty pugixml node becomes a null pointer, which is how the navigation methods report that
// nothing is there.
const void* toHandle(pugi::xml_node node) { return node.internal_object(); }

class PugiTree final : public XmlTree {
public:
    // The buffer the parser works in place on, when it was handed over.
    std::string buffer;
    Bytes bytes;
    // Declared after both buffers so that it is destroyed before them: after an in-place load its
    // nodes point into one of them.
    pugi::xml_document doc;

    const void* root() const override { return toHandle(doc.document_element()); }

    Kind kind(const void* node) const override {
        switch (toPugi(node).type()) {
            case pugi::node_element: return Kind::Element;
            case pugi::node_pcdata:
            case pugi::node_cdata: return Kind::Text;
            default: return Kind::Other;
        }
    }

    std::string_view name(const void* node) const override { return toPugi(node).name(); }
    std::string_view text(const void* node) const override { return toPugi(node).value(); }

    // Leaves value untouched when the attribute is missing; one that is present but empty gives
    // true and an empty string. The key is copied because pugixml needs a terminating zero, which
    // a string_view may lack.
    bool attribute(const void* node, std::string_view key, std::string& value) const override {
        const pugi::xml_attribute a = toPugi(node).attribute(std::string(key).c_str());
        if (!a) return false;
        value = a.value();
        return true;
    }

    const void* firstChild(const void* node) const override { return toHandle(toPugi(node).first_child()); }
    const void* nextSibling(const void* node) const override { return toHandle(toPugi(node).next_sibling()); }
    const void* parent(const void* node) const override { return toHandle(toPugi(node).parent()); }

    // A null context searches from the document. An expression that does not yield nodes, such as
    // count(//a), makes pugixml throw and comes back as an error, while one that matches only
    // attributes gives an empty list.
    Result<std::vector<const void*>> select(const void* context, const std::string& xpath) const override {
        try {
            const pugi::xml_node from = context ? toPugi(context) : pugi::xml_node(doc);
            pugi::xpath_node_set set = from.select_nodes(xpath.c_str());
            set.sort();  // document order
            std::vector<const void*> nodes;
            nodes.reserve(set.size());
            for (const pugi::xpath_node& n : set) {
                // An attribute is not a node this interface offers; select its element instead.
                if (n.node()) nodes.push_back(toHandle(n.node()));
            }
            return nodes;
        } catch (const pugi::xpath_exception& e) {
            return Error{"invalid XPath expression \"" + xpath + "\": " + e.what()};
        } catch (const std::exception& e) {
            return Error{"cannot evaluate \"" + xpath + "\": " + e.what()};
        }
    }

    // Takes the XPath string value over the whole document: count(//a) gives "2" for two such
    // elements, and a node set gives the text of its first node.
    Result<std::string> evaluateString(const std::string& xpath) const override {
        try {
            pugi::xpath_query query(xpath.c_str());
            return std::string(query.evaluate_string(doc));
        } catch (const pugi::xpath_exception& e) {
            return Error{"invalid XPath expression \"" + xpath + "\": " + e.what()};
        } catch (const std::exception& e) {
            return Error{"cannot evaluate \"" + xpath + "\": " + e.what()};
        }
    }
};

}  // namespace

Result<XmlDocument> PugiXml::parse(std::string_view text) const {
    if (auto fits = checkBeforeParsing(text.data(), text.size()); !fits) return Error{fits.error()};
    auto tree = std::make_unique<PugiTree>();
    const pugi::xml_parse_result result =
        tree->doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result) return parseError(result, text);
    if (auto deep = checkDepth(tree->doc); !deep) return Error{deep.error()};
    return XmlDocument(std::move(tree));
}

Result<XmlDocument> PugiXml::parse(std::string&& text) const {
    if (auto fits = checkBeforeParsing(text.data(), text.size()); !fits) return Error{fits.error()};
    auto tree = std::make_unique<PugiTree>();
    // Moved in before parsing, because the nodes will point into this buffer. A short string may
    // keep its characters inside the object itself, so moving it after the load would leave those
    // pointers dangling.
    tree->buffer = std::move(text);
    const pugi::xml_parse_result result =
        tree->doc.load_buffer_inplace(tree->buffer.data(), tree->buffer.size(), kParseOptions, pugi::encoding_auto);
    if (!result) return parseError(result, tree->buffer);
    if (auto deep = checkDepth(tree->doc); !deep) return Error{deep.error()};
    return XmlDocument(std::move(tree));
}

Result<XmlDocument> PugiXml::parse(Bytes&& bytes) const {
    if (bytes.empty()) return parse(std::string_view());
    if (auto fits = checkBeforeParsing(reinterpret_cast<const char*>(bytes.data()), bytes.size()); !fits)
        return Error{fits.error()};
    auto tree = std::make_unique<PugiTree>();
    tree->bytes = std::move(bytes);
    const pugi::xml_parse_result result =
        tree->doc.load_buffer_inplace(tree->bytes.data(), tree->bytes.size(), kParseOptions, pugi::encoding_auto);
    if (!result) {
        // The position is looked up in the tree's bytes, since the parameter has already been
        // moved from.
        return parseError(result, std::string_view(reinterpret_cast<const char*>(tree->bytes.data()), tree->bytes.size()));
    }
    if (auto deep = checkDepth(tree->doc); !deep) return Error{deep.error()};
    return XmlDocument(std::move(tree));
}

}  // namespace quorane::backend
