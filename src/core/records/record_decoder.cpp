// Reading a record file straight into the record classes, in two passes over the bytes.
//
// The first pass walks the whole stream once and checks its structure; it keeps no values, only where each
// object id is defined (its kind, its class, the offset of its members or elements, where its record ends)
// and the metadata of each class. The second pass starts at the root and decodes each member into the field
// that the record class expects, following references to the offsets of the first pass. Strings are copied
// from the input once, into their fields.
//
// An object referred to from several places is decoded at each of them, so every reference reads the same
// value. Every byte the decoded record holds is charged against the memory budget of the stream (the first
// pass's tables included): a small file that refers to one large string a million times is refused instead
// of growing without bound, and so is an array whose claimed length the stream does not hold.
#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "core/records/nrbf_format.h"
#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane {
namespace {

using namespace nrbf;
using platform::BinaryType;
using platform::PrimitiveType;
using records::IsList;
using records::IsRecord;
using records::Schema;

constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1";
constexpr std::int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
constexpr std::uint64_t kTicksMask = 0x3fffffffffffffffull;
// Nesting deeper than this (objects defined inside the member list of other objects) is refused rather than
// risking the stack; the standard producers nest no deeper than a string inside an object.
constexpr int kMaxDepth = 64;

struct Member {
    std::string_view name;
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Null;
};

struct Class {
    std::string_view name;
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
};

// A member value or array element as the second pass meets it.
struct Item {
    enum Kind : std::uint8_t { Null, Primitive, String, Ref };
    Kind kind = Null;
    PrimitiveType primitive = PrimitiveType::Null;
    std::uint32_t nulls = 0;  // Null: how many (a run of nulls covers several positions)
    std::uint64_t bits = 0;   // Primitive: as in platform::Value; Ref: the node index
    std::string_view text;    // String
};

class Decoder : ByteCursor {
public:
    explicit Decoder(std::span<const std::uint8_t> in) : ByteCursor(in), budget_(memoryBudget(in.size())) {}

    Result<AnyRecord> run() {
        if (size() > (std::size_t(1) << 30)) return Error{"the stream is larger than 1 GB"};
        std::uint32_t root = 0;
        if (!index(root)) return Error{error_};
        const Node& node = nodes_[root];
        if (node.kind != Node::Object) return Error{"the root is not an object"};
        const std::string name(classes_[node.size].name);
        std::optional<AnyRecord> result;
        const bool known = records::withRootClass(name, [&]<class T>(T*) {
            T r;
            if (record(root, r)) result = std::move(r);
        });
        if (!known) return Error{"the root object is a " + name + ", which is no record class of this app"};
        if (!result) return Error{name + ": " + error_};
        return std::move(*result);
    }

private:
    std::uint64_t budget_;
    std::uint64_t used_ = 0;

    std::vector<Class> classes_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> denseIds_;  // object id -> node index + 1, for small positive ids; 0: none
    std::unordered_map<std::int32_t, std::uint32_t> sparseIds_;
    std::unordered_map<std::int32_t, std::string_view> libraries_;
    // Per class: the field each member goes to, for the record class it was found to be.
    struct FieldMap {
        const char* of = nullptr;  // the record class's name; null until an object of the class is decoded
        std::vector<std::int8_t> fields;
    };
    std::vector<FieldMap> fieldMaps_;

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
    // Prefixes an error with where it happened; costs nothing on success.
    bool context(bool ok, std::string_view where) {
        if (!ok) error_ = std::string(where) + ": " + error_;
        return ok;
    }

    bool primitive(PrimitiveType t, std::uint64_t& out) {
        std::string_view decimal;  // no record field takes a Decimal: its text is passed over
        return primitiveBits(t, out, decimal);
    }

    // First pass: the index ---------------------------------------------------------------------------------

    std::uint32_t lookup(std::int32_t id) const {
        if (id > 0 && std::size_t(id) < denseIds_.size()) return denseIds_[std::size_t(id)];
        auto it = sparseIds_.find(id);
        return it == sparseIds_.end() ? 0 : it->second;
    }

    // A new node for `id`; its index, or -1 on error.
    std::int64_t define(std::int32_t id, Node node) {
        if (lookup(id)) return fail("object id " + std::to_string(id) + " is defined twice"), -1;
        if (!charge(sizeof(Node) + sizeof(std::uint32_t))) return -1;
        nodes_.push_back(node);
        const auto packed = std::uint32_t(nodes_.size());
        // Ids of the standard producers are small and dense; every record that defines one takes at least
        // six bytes, so a table indexed by ids up to a sixth of the input size stays well within it.
        const std::size_t limit = size() / 6 + 16;
        if (id > 0 && std::size_t(id) < limit) {
            if (std::size_t(id) >= denseIds_.size())
                denseIds_.resize(std::max(std::size_t(id) + 1, std::min(limit, denseIds_.size() * 2)));
            denseIds_[std::size_t(id)] = packed;
        } else {
            if (!charge(64)) return -1;
            sparseIds_[id] = packed;
        }
        return std::int64_t(packed - 1);
    }

    bool library() {
        std::int32_t id = 0;
        std::string_view name;
        if (!i32(id) || !lps(name) || !charge(64)) return false;
        libraries_[id] = name;  // a later record of the same id names it anew
        return true;
    }
    bool knownLibrary() {
        std::int32_t id = 0;
        if (!i32(id)) return false;
        if (!libraries_.count(id)) return fail("library " + std::to_string(id) + " is not defined");
        return true;
    }
    bool typeExtra(BinaryType t, PrimitiveType& primitive) {
        std::string_view name;
        switch (t) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: return primitiveType(primitive);
            case BinaryType::SystemClass: return lps(name);
            case BinaryType::Class: return lps(name) && knownLibrary();
            default: return true;
        }
    }

    // ClassInfo, then (when `typed`) MemberTypeInfo, then (when `user`) the library id.
    bool classInfo(std::int32_t& id, bool typed, bool user) {
        Class c;
        c.typed = typed;
        std::int32_t members = 0;
        if (!i32(id) || !lps(c.name) || !count(members, "member count")) return false;
        if (std::size_t(members) > remaining()) return truncated();
        if (!charge(sizeof(Class) + std::uint64_t(members) * sizeof(Member))) return false;
        c.members.resize(std::size_t(members));
        for (Member& m : c.members)
            if (!lps(m.name)) return false;
        if (typed) {
            for (Member& m : c.members)
                if (!binaryType(m.type)) return false;
            for (Member& m : c.members)
                if (!typeExtra(m.type, m.primitive)) return false;
        }
        if (user && !knownLibrary()) return false;
        classes_.push_back(std::move(c));
        return true;
    }

    // Steps over one primitive value.
    bool skipPrimitive(PrimitiveType t) {
        if (t == PrimitiveType::Char || t == PrimitiveType::Decimal) {
            std::uint64_t ignored = 0;
            return primitive(t, ignored);
        }
        return skip(std::size_t(minPrimitiveSize(t)));
    }

    // Steps over a record in a member or element position; `nulls` > 0 for a run of that many nulls.
    bool scanItem(std::uint32_t& nulls, int depth) {
        nulls = 0;
        for (;;) {
            std::uint8_t type = 0;
            if (!u8(type)) return false;
            switch (type) {
                case kBinaryLibrary:
                    if (!library()) return false;
                    continue;  // a library may come just before the class that needs it
                case kObjectNull:
                    return true;
                case kObjectNullMultiple256: {
                    std::uint8_t n = 0;
                    if (!u8(n)) return false;
                    if (n == 0) return fail("empty run of nulls");
                    nulls = n;
                    return true;
                }
                case kObjectNullMultiple: {
                    std::int32_t n = 0;
                    if (!count(n, "null count")) return false;
                    if (n == 0) return fail("empty run of nulls");
                    nulls = std::uint32_t(n);
                    return true;
                }
                case kMemberReference:
                    return skip(4);
                case kMemberPrimitiveTyped: {
                    PrimitiveType t = {};
                    return primitiveType(t) && skipPrimitive(t);
                }
                default:
                    return scanRecord(type, depth);
            }
        }
    }

    // A record that defines a string, an object or an array (its type byte read already).
    bool scanRecord(std::uint8_t type, int depth) {
        if (depth > kMaxDepth) return fail("objects nested too deeply");
        std::int32_t id = 0;
        switch (type) {
            case kBinaryObjectString: {
                std::string_view text;
                if (!i32(id) || !lps(text)) return false;
                Node n{Node::String};
                n.size = std::uint32_t(text.size());
                n.at = std::uint32_t(reinterpret_cast<const std::uint8_t*>(text.data()) - begin_);
                n.end = offset();
                return define(id, n) >= 0;
            }
            case kClassWithId: {
                std::int32_t metadataId = 0;
                if (!i32(id) || !i32(metadataId)) return false;
                const std::uint32_t source = lookup(metadataId);
                if (!source || nodes_[source - 1].kind != Node::Object)
                    return fail("object " + std::to_string(id) + " reuses the metadata of an unknown object");
                return scanObject(id, nodes_[source - 1].size, depth);
            }
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: {
                const bool typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
                const bool user = type == kClassWithMembers || type == kClassWithMembersAndTypes;
                if (!classInfo(id, typed, user)) return false;
                return scanObject(id, std::uint32_t(classes_.size() - 1), depth);
            }
            case kBinaryArray: {
                std::int32_t rank = 0;
                std::uint8_t arrayType = 0;
                if (!i32(id) || !u8(arrayType)) return false;
                if (arrayType > 5) return fail("invalid array type " + std::to_string(arrayType));
                if (!count(rank, "array rank")) return false;
                if (rank < 1 || rank > 32) return fail("invalid array rank " + std::to_string(rank));
                std::uint64_t total = 1;
                for (std::int32_t r = 0; r < rank; ++r) {
                    std::int32_t length = 0;
                    if (!count(length, "array length")) return false;
                    total *= std::uint64_t(length);
                    if (total > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                        return fail("array too large");
                }
                // The offset forms carry lower bounds, which do not matter here.
                if (arrayType >= 3 && !skip(4 * std::size_t(rank))) return false;
                BinaryType et{};
                PrimitiveType primitive = PrimitiveType::Null;
                if (!binaryType(et) || !typeExtra(et, primitive)) return false;
                return scanArray(id, et, primitive, std::uint32_t(total), depth);
            }
            case kArraySinglePrimitive: {
                std::int32_t length = 0;
                PrimitiveType t = {};
                if (!i32(id) || !count(length, "array length") || !primitiveType(t)) return false;
                return scanArray(id, BinaryType::Primitive, t, std::uint32_t(length), depth);
            }
            case kArraySingleObject:
            case kArraySingleString: {
                std::int32_t length = 0;
                if (!i32(id) || !count(length, "array length")) return false;
                return scanArray(id, type == kArraySingleString ? BinaryType::String : BinaryType::Object,
                                 PrimitiveType::Null, std::uint32_t(length), depth);
            }
            case kMethodCall:
            case kMethodReturn: return fail("remote method calls are not record data");
            case kHeader: return fail("a second stream header");
            case kMessageEnd: return fail("the stream ends inside an object");
            default: return fail("unknown record type " + std::to_string(type));
        }
    }

    bool scanObject(std::int32_t id, std::uint32_t classIndex, int depth) {
        Node n{Node::Object};
        n.size = classIndex;
        n.at = offset();
        const std::int64_t at = define(id, n);
        if (at < 0) return false;
        const std::size_t count = classes_[classIndex].members.size();
        for (std::size_t i = 0; i < count;) {
            // Looked up anew each time: scanning a member may add classes (and move the table).
            const Class& c = classes_[classIndex];
            if (c.typed && c.members[i].type == BinaryType::Primitive) {
                if (!skipPrimitive(c.members[i].primitive)) return false;
                ++i;
                continue;
            }
            std::uint32_t nulls = 0;
            if (!scanItem(nulls, depth + 1)) return false;
            if (nulls > count - i) return fail("a run of nulls longer than the members left");
            i += nulls ? nulls : 1;
        }
        nodes_[std::size_t(at)].end = offset();
        return true;
    }

    bool scanArray(std::int32_t id, BinaryType et, PrimitiveType primitive, std::uint32_t length, int depth) {
        Node n{Node::Array, et, primitive, length, offset()};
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

    bool index(std::uint32_t& root) {
        std::uint8_t type = 0;
        std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
        if (!u8(type)) return false;
        if (type != kHeader) return fail("not a binary object stream");
        if (!i32(rootId) || !i32(headerId) || !i32(major) || !i32(minor)) return false;
        if (major != 1 || minor != 0)
            return fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            if (!u8(type)) return false;
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) {
                if (!library()) return false;
                continue;
            }
            if (type == kMemberReference || type == kObjectNull || type == kObjectNullMultiple ||
                type == kObjectNullMultiple256 || type == kMemberPrimitiveTyped)
                return fail("a member value outside any object");
            if (!scanRecord(type, 0)) return false;
        }
        const std::uint32_t node = lookup(rootId);
        if (!node) return refuse("the root object " + std::to_string(rootId) + " is missing");
        root = node - 1;
        return true;
    }

    // Second pass: the record ------------------------------------------------------------------------------

    // Reads the value at the cursor (the structure is known to be sound: the first pass walked it).
    bool item(Item& out) {
        out = Item{};
        for (;;) {
            std::uint8_t type = 0;
            if (!u8(type)) return false;
            switch (type) {
                case kBinaryLibrary: {
                    std::int32_t id = 0;
                    std::string_view name;
                    if (!i32(id) || !lps(name)) return false;
                    continue;
                }
                case kObjectNull:
                    out.nulls = 1;
                    return true;
                case kObjectNullMultiple256: {
                    std::uint8_t n = 0;
                    if (!u8(n)) return false;
                    out.nulls = n;
                    return true;
                }
                case kObjectNullMultiple: {
                    std::int32_t n = 0;
                    if (!i32(n)) return false;
                    out.nulls = std::uint32_t(n);
                    return true;
                }
                case kMemberPrimitiveTyped: {
                    out.kind = Item::Primitive;
                    return primitiveType(out.primitive) && primitive(out.primitive, out.bits);
                }
                case kBinaryObjectString: {
                    std::int32_t id = 0;
                    out.kind = Item::String;
                    return i32(id) && lps(out.text);
                }
                case kMemberReference: {
                    std::int32_t id = 0;
                    if (!i32(id)) return false;
                    const std::uint32_t node = lookup(id);
                    if (!node)
                        return refuse("a reference to object " + std::to_string(id) + ", which the stream lacks");
                    return resolve(node - 1, out);
                }
                default: {
                    // An object or array defined right here: the first pass knows where it ends.
                    std::int32_t id = 0;
                    if (!i32(id)) return false;
                    const std::uint32_t node = lookup(id);
                    if (!node) return refuse("object " + std::to_string(id) + " is not where the stream said");
                    p_ = begin_ + nodes_[node - 1].end;
                    return resolve(node - 1, out);
                }
            }
        }
    }
    bool resolve(std::uint32_t node, Item& out) {
        const Node& n = nodes_[node];
        if (n.kind == Node::String) {
            out.kind = Item::String;
            out.text = {reinterpret_cast<const char*>(begin_ + n.at), n.size};
        } else {
            out.kind = Item::Ref;
            out.bits = node;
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

    bool int32(const Item& v, std::int32_t& out) {
        if (v.kind != Item::Primitive) return refuse("not a number");
        std::int64_t x;
        switch (v.primitive) {
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
            case PrimitiveType::Int32:
            case PrimitiveType::Int64:
                x = std::int64_t(v.bits);
                break;
            case PrimitiveType::UInt32:
            case PrimitiveType::UInt64:
                if (v.bits > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                    return refuse("a number out of range");
                x = std::int64_t(v.bits);
                break;
            default:
                return refuse("not an integer");
        }
        if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
            return refuse("a number out of range");
        out = std::int32_t(x);
        return true;
    }

    bool string(const Item& v, OptString& out) {
        if (v.kind == Item::Null) {
            out.reset();
            return true;
        }
        if (v.kind != Item::String) return refuse("not a string");
        if (!charge(v.text.size())) return false;
        out.emplace(v.text);
        return true;
    }

    template <class M>
    bool value(const Item& v, M& out) {
        if constexpr (std::is_same_v<M, std::int32_t>) {
            return int32(v, out);
        } else if constexpr (std::is_same_v<M, bool>) {
            if (v.kind != Item::Primitive || v.primitive != PrimitiveType::Boolean) return refuse("not a bool");
            out = v.bits != 0;
            return true;
        } else if constexpr (std::is_same_v<M, DateTime>) {
            if (v.kind != Item::Primitive || v.primitive != PrimitiveType::DateTime) return refuse("not a date-time");
            const auto ticks = std::int64_t(v.bits & kTicksMask);
            if (ticks > kMaxTicks) return refuse("a date-time out of range");
            const unsigned kind = unsigned(v.bits >> 62);  // 3: local, in the ambiguous hour of a DST change
            out = DateTime{ticks, kind == 0   ? DateTimeKind::Unspecified
                                  : kind == 1 ? DateTimeKind::Utc
                                              : DateTimeKind::Local};
            return true;
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            if (v.kind != Item::Primitive || v.primitive != PrimitiveType::TimeSpan) return refuse("not a time span");
            out = TimeSpan{std::int64_t(v.bits)};
            return true;
        } else if constexpr (std::is_same_v<M, OptString>) {
            return string(v, out);
        } else if constexpr (IsList<M>::value) {
            if (v.kind == Item::Null) {
                out.reset();
                return true;
            }
            if (v.kind != Item::Ref || nodes_[v.bits].kind != Node::Object) return refuse("not a list");
            return list(std::uint32_t(v.bits), out);
        } else {
            // A nested record that is null holds nothing to keep; it reads as a fresh record.
            if (v.kind == Item::Null) {
                out = M{};
                return true;
            }
            if (v.kind != Item::Ref || nodes_[v.bits].kind != Node::Object)
                return refuse(std::string("not an object where a ") + Schema<M>::name + " belongs");
            return record(std::uint32_t(v.bits), out);
        }
    }

    // Which field of T each member of the class goes to (-1: none), or null when the class is not T's or lacks
    // one of its fields. Fields are found by member name, whatever the order the stream gives them in; members
    // that are no field are passed over. Worked out once per class.
    template <class T>
    const std::vector<std::int8_t>* fieldMap(std::uint32_t classIndex) {
        if (fieldMaps_.size() < classes_.size()) fieldMaps_.resize(classes_.size());
        FieldMap& map = fieldMaps_[classIndex];
        if (map.of == Schema<T>::name) return &map.fields;
        const Class& c = classes_[classIndex];
        if (c.name != Schema<T>::name)
            return refuse("a " + std::string(c.name) + " where a " + Schema<T>::name + " belongs"), nullptr;
        std::vector<std::int8_t> made(c.members.size(), -1);
        bool ok = true;
        int k = 0;
        records::forEachField<T>([&](const auto& f) {
            std::size_t found = 0;
            while (found < c.members.size() && c.members[found].name != f.name) ++found;
            if (found == c.members.size()) {
                if (ok) ok = refuse("class " + std::string(c.name) + " lacks the member " + f.name);
            } else {
                made[found] = std::int8_t(k);
            }
            ++k;
        });
        if (!ok) return nullptr;
        map.of = Schema<T>::name;
        map.fields = std::move(made);
        return &map.fields;
    }

    // Calls f(item, member index) for each member of the object, in stream order; members under a run of
    // nulls are called with a null.
    template <class F>
    bool members(std::uint32_t node, F&& f) {
        const Node& n = nodes_[node];
        const Class& c = classes_[n.size];
        // The walk is charged as well, a byte a member: an object of many members that the stream refers to
        // many times would otherwise cost time without end, if not memory.
        if (!charge(c.members.size())) return false;
        return at(n.at, [&] {
            for (std::size_t i = 0; i < c.members.size();) {
                Item v;
                if (c.typed && c.members[i].type == BinaryType::Primitive) {
                    v.kind = Item::Primitive;
                    v.primitive = c.members[i].primitive;
                    if (!primitive(v.primitive, v.bits)) return false;
                } else if (!item(v)) {
                    return false;
                }
                const std::size_t run = v.kind == Item::Null ? v.nulls : 1;
                for (std::size_t k = 0; k < run; ++k)
                    if (!f(v, i + k)) return false;
                i += run;
            }
            return true;
        });
    }

    template <class T>
    bool record(std::uint32_t node, T& out) {
        const std::vector<std::int8_t>* map = fieldMap<T>(nodes_[node].size);
        if (!map || !charge(sizeof(T))) return false;
        return members(node, [&](const Item& v, std::size_t i) {
            const int field = (*map)[i];
            if (field < 0) return true;
            int k = 0;
            return records::allFields<T>([&](const auto& f) {
                return k++ != field || value(v, out.*f.member) || context(false, f.name);
            });
        });
    }

    template <class E>
    bool list(std::uint32_t node, OptList<E>& out) {
        const Class& c = classes_[nodes_[node].size];
        // A system class for most producers; a user class of the core library for some.
        if (c.name.substr(0, kListPrefix.size()) != kListPrefix)
            return refuse("a " + std::string(c.name) + " where a list belongs");
        int itemsAt = -1, sizeAt = -1;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            if (c.members[i].name == "_items" && itemsAt < 0) itemsAt = int(i);
            if (c.members[i].name == "_size" && sizeAt < 0) sizeAt = int(i);
        }
        if (itemsAt < 0 || sizeAt < 0) return refuse("a list without _items or _size");
        Item items;
        std::int32_t size = 0;
        const bool ok = members(node, [&](const Item& v, std::size_t i) {
            if (int(i) == itemsAt) items = v;
            if (int(i) == sizeAt) return context(int32(v, size), "_size");
            return true;
        });
        if (!ok) return false;
        if (size < 0) return refuse("a list of negative size");
        std::vector<E> elements;
        if (items.kind == Item::Null) {
            if (size != 0) return refuse("a list without its array");
            out = std::move(elements);
            return true;
        }
        if (items.kind != Item::Ref || nodes_[items.bits].kind != Node::Array)
            return refuse("a list whose _items is not an array");
        const Node& a = nodes_[items.bits];
        if (std::uint32_t(size) > a.size) return refuse("a list larger than its array");
        if (!array(a, std::uint32_t(size), elements)) return false;
        out = std::move(elements);
        return true;
    }

    // The first `size` elements of an array; the rest is spare capacity and is not looked at.
    template <class E>
    bool array(const Node& a, std::uint32_t size, std::vector<E>& out) {
        // Room for what the array's bytes can hold at most, never for what its length claims: an element
        // takes at least one byte, a record (a reference or a definition) at least five, but a run of nulls
        // stands for many; elements beyond the room taken are charged one by one.
        const std::size_t bytes = a.end - a.at;
        const std::size_t room =
            std::min<std::size_t>(size, a.elementType == BinaryType::Primitive ? size
                                        : IsRecord<E>::value                  ? bytes / 5
                                                                               : bytes);
        if (!charge(room * sizeof(E))) return false;
        out.reserve(room);
        auto add = [&](E&& e) {
            if (out.size() >= room && !charge(sizeof(E))) return false;
            out.push_back(std::move(e));
            return true;
        };
        return at(a.at, [&] {
            std::uint32_t i = 0;
            while (i < size) {
                Item v;
                if (a.elementType == BinaryType::Primitive) {
                    v.kind = Item::Primitive;
                    v.primitive = a.primitive;
                    if (!primitive(v.primitive, v.bits)) return false;
                } else if (!item(v)) {
                    return false;
                }
                if (v.kind == Item::Null) {
                    const std::uint32_t run = std::min(v.nulls, size - i);
                    if constexpr (IsRecord<E>::value) {
                        // A null entry holds nothing; the others are kept.
                        if (!charge(1)) return false;
                    } else if constexpr (std::is_same_v<E, OptString>) {
                        for (std::uint32_t k = 0; k < run; ++k)
                            if (!add(OptString{})) return false;
                    } else {
                        E x{};
                        return value(v, x) || context(false, "element " + std::to_string(i));
                    }
                    i += run;
                    continue;
                }
                E x{};
                if (!value(v, x)) return context(false, "element " + std::to_string(i));
                if (!add(std::move(x))) return false;
                ++i;
            }
            return true;
        });
    }
};

}  // namespace

Result<AnyRecord> decodeRecord(std::span<const std::uint8_t> bytes) {
    return Decoder(bytes).run();
}

}  // namespace quorane
