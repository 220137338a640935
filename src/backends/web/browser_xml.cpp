// XML documents in the page: parsed by the browser's own XML parser and queried with its XPath. A node
// handle is the node's number in the page's table of nodes handed out; a document's nodes leave the table
// with it. Comments and processing instructions are not nodes here, as the app reads none.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "runtime/xml.h"

namespace quorane::platform {
namespace {

// The page's side: documents and nodes by number (0: none).
EM_JS(int, quoraneXmlParse, (const char* text, int length, char** error), {
    const q = Module.quorane;
    if (!q.xml) q.xml = {docs: new Map(), nodes: [null], ids: new WeakMap(), nextDoc: 1};
    const source = new TextDecoder().decode(HEAPU8.subarray(text, text + length));
    const doc = new DOMParser().parseFromString(source, 'application/xml');
    const fault = doc.getElementsByTagName('parsererror')[0];
    if (fault || !doc.documentElement) {
        const what = fault ? fault.textContent.trim() : 'the document has no root element';
        HEAP32[error >> 2] = allocateUTF8(what);
        return 0;
    }
    const id = q.xml.nextDoc++;
    q.xml.docs.set(id, {doc, nodes: []});
    return id;
});

EM_JS(void, quoraneXmlFree, (int doc), {
    const x = Module.quorane.xml;
    const d = x && x.docs.get(doc);
    if (!d) return;
    for (const n of d.nodes) x.nodes[n] = undefined;
    x.docs.delete(doc);
});

// The number of a node of a document (given the document's number, or found from a node's).
EM_JS(int, quoraneXmlNode, (int doc, int nodeOf, int which), {
    const x = Module.quorane.xml;
    const skipped = (n) => n && (n.nodeType === 7 || n.nodeType === 8 || n.nodeType === 10);
    const idOf = (n, d) => {
        if (!n) return 0;
        let id = x.ids.get(n);
        if (id) return id;
        id = x.nodes.length;
        x.nodes.push(n);
        x.ids.set(n, id);
        d.nodes.push(id);
        return id;
    };
    const docOf = (n) => {
        for (const d of x.docs.values()) if (d.doc === n.ownerDocument || d.doc === n) return d;
        return null;
    };
    if (which === 0) { const d = x.docs.get(doc); return d ? idOf(d.doc.documentElement, d) : 0; }
    const n = x.nodes[nodeOf];
    if (!n) return 0;
    const d = docOf(n);
    let m = null;
    if (which === 1) { m = n.firstChild; while (skipped(m)) m = m.nextSibling; }
    else if (which === 2) { m = n.nextSibling; while (skipped(m)) m = m.nextSibling; }
    else if (which === 3) { m = n.parentNode; if (m && m.nodeType === 9) m = null; }
    return d ? idOf(m, d) : 0;
});

// Strings of a node: 0 name, 1 local name, 2 inner text, 3 text value, 4 attribute (null when absent).
EM_JS(char*, quoraneXmlString, (int node, int what, const char* attr), {
    const n = Module.quorane.xml.nodes[node];
    if (!n) return 0;
    let s = '';
    if (what === 0) s = n.nodeType === 1 ? n.nodeName : '';
    else if (what === 1) s = n.nodeType === 1 ? n.localName : '';
    else if (what === 2) s = n.textContent || '';
    else if (what === 3) s = (n.nodeType === 3 || n.nodeType === 4) ? n.data : '';
    else if (what === 4) { if (n.nodeType !== 1 || !n.hasAttribute(UTF8ToString(attr))) return 0; s = n.getAttribute(UTF8ToString(attr)); }
    return allocateUTF8(s);
});

EM_JS(int, quoraneXmlType, (int node), {
    const n = Module.quorane.xml.nodes[node];
    return n ? n.nodeType : 0;
});

// Child elements (of a name, when given); the nodes of an XPath selection (-1: an error, in *error); the
// numbers land in a buffer the caller frees.
EM_JS(int, quoraneXmlList, (int doc, int node, int kind, const char* arg, int** out, char** error), {
    const x = Module.quorane.xml;
    let d = x.docs.get(doc);
    let context = null;
    if (node) {
        context = x.nodes[node];
        for (const e of x.docs.values()) if (e.doc === context.ownerDocument) d = e;
    }
    if (!d) return 0;
    const found = [];
    if (kind === 0) {
        const name = arg ? UTF8ToString(arg) : null;
        for (let c = context.firstChild; c; c = c.nextSibling)
            if (c.nodeType === 1 && (name === null || c.nodeName === name)) found.push(c);
    } else {
        try {
            const r = d.doc.evaluate(UTF8ToString(arg), context || d.doc, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
            for (let i = 0; i < r.snapshotLength; i++) found.push(r.snapshotItem(i));
        } catch (e) {
            HEAP32[error >> 2] = allocateUTF8(String(e.message || e));
            return -1;
        }
    }
    const ids = found.map((n) => {
        let id = x.ids.get(n);
        if (!id) { id = x.nodes.length; x.nodes.push(n); x.ids.set(n, id); d.nodes.push(id); }
        return id;
    });
    const p = _malloc(Math.max(1, ids.length) * 4);
    HEAP32.set(ids, p >> 2);
    HEAP32[out >> 2] = p;
    return ids.length;
});

EM_JS(char*, quoraneXmlEvaluate, (int doc, const char* xpath, char** error), {
    const d = Module.quorane.xml.docs.get(doc);
    try {
        const r = d.doc.evaluate(UTF8ToString(xpath), d.doc, null, XPathResult.STRING_TYPE, null);
        return allocateUTF8(r.stringValue);
    } catch (e) {
        HEAP32[error >> 2] = allocateUTF8(String(e.message || e));
        return 0;
    }
});

int idOf(const XmlNodeData* data) { return int(reinterpret_cast<std::uintptr_t>(data)); }

std::string taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// Text values a caller holds as views stay here while their document lives (the page has no copy the
// program could point into).
std::unordered_map<int, std::string>& textValues() {
    static std::unordered_map<int, std::string> values;
    return values;
}

}  // namespace

struct XmlDocument::Impl {
    int doc = 0;
    ~Impl() {
        if (doc) quoraneXmlFree(doc);
    }
};

std::string XmlNode::name() const { return data_ ? taken(quoraneXmlString(idOf(data_), 0, nullptr)) : ""; }

std::string XmlNode::localName() const { return data_ ? taken(quoraneXmlString(idOf(data_), 1, nullptr)) : ""; }

bool XmlNode::isElement() const { return data_ && quoraneXmlType(idOf(data_)) == 1; }

bool XmlNode::is(std::string_view n) const { return isElement() && name() == n; }

std::string XmlNode::attribute(std::string_view n, std::string_view fallback) const {
    if (!data_) return std::string(fallback);
    char* v = quoraneXmlString(idOf(data_), 4, std::string(n).c_str());
    if (!v) return std::string(fallback);
    return taken(v);
}

bool XmlNode::hasAttribute(std::string_view n) const {
    if (!data_) return false;
    char* v = quoraneXmlString(idOf(data_), 4, std::string(n).c_str());
    std::free(v);
    return v != nullptr;
}

std::string XmlNode::innerText() const { return data_ ? taken(quoraneXmlString(idOf(data_), 2, nullptr)) : ""; }

void XmlNode::appendInnerText(std::string& out) const { out += innerText(); }

namespace {

std::vector<XmlNode> nodesFrom(int* ids, int count, XmlNode (*make)(int)) {
    std::vector<XmlNode> out;
    out.reserve(std::size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) out.push_back(make(ids[i]));
    std::free(ids);
    return out;
}

}  // namespace

std::vector<XmlNode> XmlNode::children() const {
    if (!data_) return {};
    int* ids = nullptr;
    char* error = nullptr;
    const int n = quoraneXmlList(0, idOf(data_), 0, nullptr, &ids, &error);
    return nodesFrom(ids, n, [](int id) { return XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(id))); });
}

std::vector<XmlNode> XmlNode::children(std::string_view n) const {
    if (!data_) return {};
    int* ids = nullptr;
    char* error = nullptr;
    const int count = quoraneXmlList(0, idOf(data_), 0, std::string(n).c_str(), &ids, &error);
    return nodesFrom(ids, count, [](int id) { return XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(id))); });
}

XmlNode XmlNode::firstChild() const {
    return data_ ? XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(quoraneXmlNode(0, idOf(data_), 1)))) : XmlNode();
}

XmlNode XmlNode::nextSibling() const {
    return data_ ? XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(quoraneXmlNode(0, idOf(data_), 2)))) : XmlNode();
}

XmlNode XmlNode::parent() const {
    return data_ ? XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(quoraneXmlNode(0, idOf(data_), 3)))) : XmlNode();
}

std::string_view XmlNode::textValue() const {
    if (!isText()) return {};
    std::string& kept = textValues()[idOf(data_)];
    kept = taken(quoraneXmlString(idOf(data_), 3, nullptr));
    return kept;
}

bool XmlNode::isText() const {
    if (!data_) return false;
    const int type = quoraneXmlType(idOf(data_));
    return type == 3 || type == 4;
}

Result<std::vector<XmlNode>> XmlNode::select(const std::string& xpath) const {
    if (!data_) return Error{"empty node"};
    int* ids = nullptr;
    char* error = nullptr;
    const int n = quoraneXmlList(0, idOf(data_), 1, xpath.c_str(), &ids, &error);
    if (n < 0) return Error{"invalid XPath \"" + xpath + "\": " + taken(error)};
    return nodesFrom(ids, n, [](int id) { return XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(id))); });
}

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

Result<XmlDocument> XmlDocument::parse(std::string_view text) {
    char* error = nullptr;
    const int doc = quoraneXmlParse(text.data(), int(text.size()), &error);
    if (!doc) return Error{"not an XML document: " + taken(error)};
    auto impl = std::make_unique<Impl>();
    impl->doc = doc;
    return XmlDocument(std::move(impl));
}

Result<XmlDocument> XmlDocument::parse(std::string&& text) { return parse(std::string_view(text)); }

Result<XmlDocument> XmlDocument::parse(Bytes&& bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::vector<XmlNode>> XmlDocument::select(const std::string& xpath) const {
    int* ids = nullptr;
    char* error = nullptr;
    const int n = quoraneXmlList(impl_->doc, 0, 1, xpath.c_str(), &ids, &error);
    if (n < 0) return Error{"invalid XPath \"" + xpath + "\": " + taken(error)};
    return nodesFrom(ids, n, [](int id) { return XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(id))); });
}

Result<std::string> XmlDocument::evaluateString(const std::string& xpath) const {
    char* error = nullptr;
    char* value = quoraneXmlEvaluate(impl_->doc, xpath.c_str(), &error);
    if (!value) return Error{"invalid XPath \"" + xpath + "\": " + taken(error)};
    return taken(value);
}

XmlNode XmlDocument::root() const {
    return XmlNode(reinterpret_cast<XmlNodeData*>(std::uintptr_t(quoraneXmlNode(impl_->doc, 0, 0))));
}

}  // namespace quorane::platform
