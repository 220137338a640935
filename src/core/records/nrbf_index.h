#pragma once
// The index of an MS-NRBF stream, shared by the record decoder and the object-graph reader.
//
// index() walks the whole stream once and checks its structure; it keeps no values, only where each object id
// is defined (its kind, its class, the offset of its members or elements, where its record ends) and the
// metadata of each class, as views into the input. Afterwards item() reads the value at any member or
// element position, following references through the index. Every table is charged against the memory
// budget of the stream (32 times the input plus 1 MB), which the readers go on charging for what they build.
#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/nrbf_format.h"

namespace quorane::nrbf {

using platform::BinaryType;
using platform::PrimitiveType;

// Nesting deeper than this (objects defined inside the member list of other objects) is refused rather than
// risking the stack; the standard producers nest no deeper than a string inside an object.
constexpr int kMaxDepth = 64;

struct Member {
    std::string_view name;
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Null;
    std::string_view className;  // SystemClass and Class
    std::string_view library;    // Class
};

struct Class {
    std::string_view name;
    std::string_view library;  // empty for a system class
    std::vector<Member> members;
    bool typed = false;  // the members carry types: primitive ones are stored raw
};

// One object id of the stream.
struct Node {
    enum Kind : std::uint8_t { String, Object, Array };
    Kind kind = Object;
    BinaryType elementType = BinaryType::Object;  // Array
    PrimitiveType primitive = PrimitiveType::Null;  // Array of primitives
    std::uint32_t size = 0;                        // String: bytes; Object: class index; Array: length
    std::uint32_t at = 0;                          // String: its bytes; Object: its members; Array: its elements
    std::uint32_t end = 0;                         // just past the record
    std::uint32_t elementClass = 0;                // Array of a class type: its index in arrayTypes_ + 1
};

// A member value or array element as item() reads it.
struct Item {
    enum Kind : std::uint8_t { Null, Primitive, String, Ref };
    Kind kind = Null;
    PrimitiveType primitive = PrimitiveType::Null;
    std::uint32_t nulls = 0;  // Null: how many (a run of nulls covers several positions)
    std::uint64_t bits = 0;   // Primitive: as in platform::Value; String and Ref: the node index
    std::string_view text;    // String; a Primitive Decimal: its text
};

class StreamIndex : protected ByteCursor {
public:
    explicit StreamIndex(std::span<const std::uint8_t> in) : ByteCursor(in), budget_(memoryBudget(in.size())) {}

protected:
    std::uint64_t budget_;
    std::uint64_t used_ = 0;

    std::vector<Class> classes_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> denseIds_;  // object id -> node index + 1, for small positive ids; 0: none
    std::unordered_map<std::int32_t, std::uint32_t> sparseIds_;
    std::unordered_map<std::int32_t, std::string_view> libraries_;
    std::vector<Member> arrayTypes_;  // the element types of arrays of a class

    // An error about the meaning of the stream rather than a place in it.
    bool refuse(const std::string& what) {
        if (error_.empty()) error_ = what;
        return false;
    }
    bool charge(std::uint64_t bytes) {
        used_ += bytes;
        if (used_ > budget_) return refuse("the stream claims far more data than it holds");
        return true;
    }

    bool primitive(PrimitiveType t, std::uint64_t& out) {
        std::string_view decimal;
        return primitiveBits(t, out, decimal);
    }


    std::uint32_t lookup(std::int32_t id) const {
        if (id > 0 && std::size_t(id) < denseIds_.size()) return denseIds_[std::size_t(id)];
        auto it = sparseIds_.find(id);
        return it == sparseIds_.end() ? 0 : it->second;
    }

    // A new node for `id`; its index, or -1 on error.
    std::int64_t define(std::int32_t id, Node node);

    bool library();
    bool knownLibrary(std::string_view& name);
    bool typeExtra(Member& m);

    // ClassInfo, then (when `typed`) MemberTypeInfo, then (when `user`) the library id.
    bool classInfo(std::int32_t& id, bool typed, bool user);

    // Steps over one primitive value.
    bool skipPrimitive(PrimitiveType t);

    // Steps over a record in a member or element position; `nulls` > 0 for a run of that many nulls.
    bool scanItem(std::uint32_t& nulls, int depth);

    // A record that defines a string, an object or an array (its type byte read already).
    bool scanRecord(std::uint8_t type, int depth);

    bool scanObject(std::int32_t id, std::uint32_t classIndex, int depth);

    bool scanArray(std::int32_t id, BinaryType et, PrimitiveType primitive, std::uint32_t length, int depth,
                   std::uint32_t elementClass = 0) {
        Node n{Node::Array, et, primitive, length, offset(), 0, elementClass};
        const std::int64_t at = define(id, n);
        if (at < 0) return false;
        if (et == BinaryType::Primitive) {
            const int size = minPrimitiveSize(primitive);
            if (std::uint64_t(length) * std::uint64_t(size) > remaining()) return truncated();
            if (primitive == PrimitiveType::Char || primitive == PrimitiveType::Decimal) {
                for (std::uint32_t i = 0; i < length; ++i)
                    if (!skipPrimitive(primitive)) return false;
            } else {
                p_ += std::size_t(length) * std::size_t(size);
            }
        } else {
            std::uint32_t filled = 0;
            while (filled < length) {
                std::uint32_t nulls = 0;
                if (!scanItem(nulls, depth + 1)) return false;
                if (nulls > length - filled) return fail("a run of nulls longer than the array");
                filled += nulls ? nulls : 1;
            }
        }
        nodes_[std::size_t(at)].end = offset();
        return true;
    }

    // Walks the stream; `root` is the node of its root object.
    bool index(std::uint32_t& root);

    // After index(): reading values -----------------------------------------------------------------------

    // Reads the value at the cursor (the structure is known to be sound: index() walked it).
    bool item(Item& out);
    bool resolve(std::uint32_t node, Item& out) {
        const Node& n = nodes_[node];
        out.bits = node;
        if (n.kind == Node::String) {
            out.kind = Item::String;
            out.text = {reinterpret_cast<const char*>(begin_ + n.at), n.size};
        } else {
            out.kind = Item::Ref;
        }
        return true;
    }

    // The cursor at the start of a node's members or elements, for the length of `f`.
    template <class F>
    bool at(std::uint32_t where, F&& f) {
        const std::uint8_t* saved = p_;
        p_ = begin_ + where;
        const bool ok = f();
        p_ = saved;
        return ok;
    }
};

}  // namespace quorane::nrbf
