/*
 * Lets the browser parse XML and keeps the resulting DOM on the page, where C++ reaches it through
 * numbers. A parsed document gets a number that a BrowserTree owns and releases on destruction;
 * nodes are numbered the first time a step or query reaches them, and keep that number while the
 * document lives. Each node handle is such a number cast to a pointer, so it means something only
 * to the tree that gave it. Failures come back as heap strings, which are turned into Error values
 * and freed.
 */
#include "backends/web/browser_xml.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace quorane::backend {

using platform::XmlDocument;
using platform::XmlTree;

namespace {

// The page keeps each document with the nodes handed out of it, by number (0: no node). Comments,
// processing instructions and document types are not nodes here: the app reads none.
EM_JS(int, quoraneXmlParse, (const char* text, int length, char** error), {
    const q = Module.quorane;
    if (!q.xml) q.xml = {docs: new Map(), next: 1};
    const source = new TextDecoder().decode(HEAPU8.subarray(text, text + length));
    const doc = new DOMParser().parseFromString(source, 'application/xml');
    const fault = doc.getElementsByTagName('parsererror')[0];
    if (fault || !doc.documentElement) {
        // The message is allocated before HEAP32 is touched: where the heap can grow, an
        // allocation may replace its views, and a single combined statement could write through
        // the old one.
        const what = allocateUTF8(fault ? fault.textContent.trim() : 'the document has no root element');
        HEAP32[error >> 2] = what;
        return 0;
    }
    const id = q.xml.next++;
    q.xml.docs.set(id, {doc: doc, nodes: [null], ids: new WeakMap()});
    return id;
});

EM_JS(void, quoraneXmlFree, (int doc), { Module.quorane.xml.docs.delete(doc); });

// Steps from a node: 0 the root element, 1 first child, 2 next sibling, 3 parent.
EM_JS(int, quoraneXmlStep, (int doc, int node, int step), {
    const d = Module.quorane.xml.docs.get(doc);
    const skipped = (n) => n && (n.nodeType === 7 || n.nodeType === 8 || n.nodeType === 10);
    let m = null;
    if (step === 0) m = d.doc.documentElement;
    else {
        // Skipped nodes are stepped over in a loop, so in <a><!--x--><b/></a> the first child of a
        // is b. The root's parent is the document itself (type 9), which is answered as 0, so a
        // climb through parents ends at the root.
        const n = d.nodes[node];
        if (step === 1) { m = n.firstChild; while (skipped(m)) m = m.nextSibling; }
        else if (step === 2) { m = n.nextSibling; while (skipped(m)) m = m.nextSibling; }
        else { m = n.parentNode; if (m && m.nodeType === 9) m = null; }
    }
    if (!m) return 0;
    let id = d.ids.get(m);
    if (!id) { id = d.nodes.length; d.nodes.push(m); d.ids.set(m, id); }
    return id;
});

// 1 an element, 2 a text (character data or CDATA), 0 anything else.
EM_JS(int, quoraneXmlKind, (int doc, int node), {
    const n = Module.quorane.xml.docs.get(doc).nodes[node];
    return n.nodeType === 1 ? 1 : (n.nodeType === 3 || n.nodeType === 4) ? 2 : 0;
});

// 0 an element's name, 1 a text's data, 2 an attribute's value (null when the element has none).
EM_JS(char*, quoraneXmlString, (int doc, int node, int what, const char* attr), {
    const n = Module.quorane.xml.docs.get(doc).nodes[node];
    if (what === 0) return allocateUTF8(n.nodeType === 1 ? n.nodeName : '');
    if (what === 1) return allocateUTF8((n.nodeType === 3 || n.nodeType === 4) ? n.data : '');
    const name = UTF8ToString(attr);
    if (n.nodeType !== 1 || !n.hasAttribute(name)) return 0;
    return allocateUTF8(n.getAttribute(name));
});

// The nodes an XPath expression selects (an attribute stands for its element), in a buffer the caller
// frees; -1 and the reason in *error when the expression fails.
EM_JS(int, quoraneXmlSelect, (int doc, int node, const char* xpath, int** out, char** error), {
    const d = Module.quorane.xml.docs.get(doc);
    const found = [];
    try {
        // Node 0 makes the whole document the context. No namespace resolver is given, so an
        // expression using a namespace prefix fails and ends in the catch below.
        const r = d.doc.evaluate(UTF8ToString(xpath), node ? d.nodes[node] : d.doc, null,
                                 XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
        for (let i = 0; i < r.snapshotLength; i++) {
            const n = r.snapshotItem(i);
            // An element is listed once for each of its selected attributes: //@* on <a x="1"
            // y="2"/> gives a twice.
            found.push(n.nodeType === 2 ? n.ownerElement : n);
        }
    } catch (e) {
        const why = allocateUTF8(String(e.message || e));
        HEAP32[error >> 2] = why;
        // 0 is a valid count, for an expression that selects nothing, so failure needs a negative
        // number.
        return -1;
    }
    const ids = found.map((n) => {
        let id = d.ids.get(n);
        if (!id) { id = d.nodes.length; d.nodes.push(n); d.ids.set(n, id); }
        return id;
    });
    const p = _malloc(Math.max(1, ids.length) * 4);
    HEAP32.set(ids, p >> 2);
    HEAP32[out >> 2] = p;
    return ids.length;
});

// Asks for the result as a string: for a node set, XPath gives the text of its first node in
// document order, or an empty string when nothing matches. A null pointer therefore means only
// that the expression failed.
EM_JS(char*, quoraneXmlEvaluate, (int doc, const char* xpath, char** error), {
    const d = Module.quorane.xml.docs.get(doc);
    try {
        return allocateUTF8(d.doc.evaluate(UTF8ToString(xpath), d.doc, null, XPathResult.STRING_TYPE, null).stringValue);
    } catch (e) {
        const why = allocateUTF8(String(e.message || e));
        HEAP32[error >> 2] = why;
        return 0;
    }
});

// Takes ownership of a heap string from JavaScript; null becomes an empty string, so callers that
// must tell the two apart test the pointer first.
std::string taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// Handles are never dereferenced. Number 0 becomes a null pointer and back, which is how "no node"
// and "no context" cross between the two sides.
const void* handleOf(int id) { return reinterpret_cast<const void*>(std::uintptr_t(id)); }
int idOf(const void* node) { return int(reinterpret_cast<std::uintptr_t>(node)); }

// A document the page holds. Names and texts read once are kept, so that the views handed out stay valid
// while the document lives.
class BrowserTree final : public XmlTree {
public:
    // Takes over the document's number; the destructor drops the page's entry, and with it all
    // node numbers of this document.
    explicit BrowserTree(int doc) : doc_(doc) {}
    ~BrowserTree() override { quoraneXmlFree(doc_); }

    const void* root() const override { return handleOf(quoraneXmlStep(doc_, 0, 0)); }
    Kind kind(const void* node) const override {
        const int k = quoraneXmlKind(doc_, idOf(node));
        return k == 1 ? Kind::Element : k == 2 ? Kind::Text : Kind::Other;
    }
    std::string_view name(const void* node) const override { return kept(names_, node, 0); }
    std::string_view text(const void* node) const override { return kept(texts_, node, 1); }
    bool attribute(const void* node, std::string_view name, std::string& value) const override {
        // Null means the attribute is missing, and `value` is left untouched; an attribute present
        // but empty gives true and "". The name is copied into a string because a string_view need
        // not end in a zero byte.
        char* v = quoraneXmlString(doc_, idOf(node), 2, std::string(name).c_str());
        if (!v) return false;
        value = taken(v);
        return true;
    }
    const void* firstChild(const void* node) const override { return handleOf(quoraneXmlStep(doc_, idOf(node), 1)); }
    const void* nextSibling(const void* node) const override { return handleOf(quoraneXmlStep(doc_, idOf(node), 2)); }
    const void* parent(const void* node) const override { return handleOf(quoraneXmlStep(doc_, idOf(node), 3)); }

    Result<std::vector<const void*>> select(const void* context, const std::string& xpath) const override {
        int* ids = nullptr;
        char* error = nullptr;
        const int n = quoraneXmlSelect(doc_, idOf(context), xpath.c_str(), &ids, &error);
        // On failure no id buffer was allocated, so only the message has to be freed, which
        // `taken` does.
        if (n < 0) return Error{"invalid XPath \"" + xpath + "\": " + taken(error)};
        std::vector<const void*> out;
        out.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) out.push_back(handleOf(ids[i]));
        std::free(ids);
        return out;
    }
    Result<std::string> evaluateString(const std::string& xpath) const override {
        char* error = nullptr;
        char* value = quoraneXmlEvaluate(doc_, xpath.c_str(), &error);
        if (!value) return Error{"invalid XPath \"" + xpath + "\": " + taken(error)};
        return taken(value);
    }

private:
    // Fetches a string from the page on the first request for a node and answers from the store
    // afterwards. The returned views survive later insertions because unordered_map does not move
    // its elements when it rehashes; erasing an entry would invalidate them.
    std::string_view kept(std::unordered_map<int, std::string>& store, const void* node, int what) const {
        const int id = idOf(node);
        auto it = store.find(id);
        if (it == store.end()) it = store.emplace(id, taken(quoraneXmlString(doc_, id, what, nullptr))).first;
        return it->second;
    }

    int doc_;
    // Mutable because the const readers fill them. Names and texts are stored apart since both are
    // keyed by the same node number.
    mutable std::unordered_map<int, std::string> names_, texts_;
};

}  // namespace

Result<XmlDocument> BrowserXml::parse(std::string_view text) const {
    char* error = nullptr;
    const int doc = quoraneXmlParse(text.data(), int(text.size()), &error);
    // Document numbers start at 1, so 0 can only mean that parsing failed and `error` was set.
    if (!doc) return Error{"invalid XML: " + taken(error)};
    return XmlDocument(std::make_unique<BrowserTree>(doc));
}

// The page decodes its own copy of the text, so nothing of the moved-in string has to outlive the
// call.
Result<XmlDocument> BrowserXml::parse(std::string&& text) const { return parse(std::string_view(text)); }

// The bytes are handed on unchanged and decoded as UTF-8 on the page.
Result<XmlDocument> BrowserXml::parse(platform::Bytes&& bytes) const {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quorane::backend
