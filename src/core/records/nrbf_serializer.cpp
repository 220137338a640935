#include "core/records/nrbf_serializer.h"

#include "core/records/nrbf_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace quorane {
namespace {

using platform::ArrayNode;
using platform::BinaryType;
using platform::Bytes;
using platform::ClassInfo;
using platform::ObjectGraph;
using platform::ObjectNode;
using platform::PrimitiveType;
using platform::TypeInfo;
using platform::Value;

using namespace nrbf;

// ---------------------------------------------------------------------------------------------------------
// Reading

// Nesting deeper than this (objects defined inside the member list of other objects) is refused rather than
// risking the stack; the standard producers nest no deeper than a string inside an object.
constexpr int kMaxDepth = 64;

class Reader : ByteCursor {
public:
    explicit Reader(std::span<const std::uint8_t> in) : ByteCursor(in), budget_(memoryBudget(in.size())) {}

    Result<ObjectGraph> run() {
        // Far beyond any record file; it keeps every index and count of the graph within 32 bits.
        if (size() > (std::size_t(1) << 30)) return Error{"the stream is larger than 1 GB"};
        if (!readStream()) return Error{error_};
        return std::move(graph_);
    }

private:
    // One value read from a member or element position.
    struct Item {
        Value value;
        std::uint32_t nullRun = 0;  // > 0: a run of this many nulls instead of one value
    };
    // While the stream is read, a reference to an object id not yet resolved; none is left in the graph.
    static constexpr auto kUnresolved = Value::Kind(0x7f);
    // Object ids map to (kind, index), packed as index * 4 + kind code (1 string, 2 object, 3 array).
    static std::uint32_t pack(Value::Kind kind, std::uint32_t index) {
        return index * 4 + (kind == Value::Kind::String ? 1 : kind == Value::Kind::Object ? 2 : 3);
    }
    static Value unpack(std::uint32_t packed) {
        const std::uint32_t code = packed & 3;
        return Value::ref(code == 1   ? Value::Kind::String
                          : code == 2 ? Value::Kind::Object
                                      : Value::Kind::Array,
                          packed >> 2);
    }

    std::uint64_t budget_;
    std::uint64_t used_ = 0;
    ObjectGraph graph_;
    std::vector<std::uint32_t> denseIds_;  // object id -> packed node, for small positive ids; 0: none
    std::unordered_map<std::int32_t, std::uint32_t> sparseIds_;
    std::unordered_map<std::int32_t, std::string> libraries_;
    // The elements of the arrays being read, innermost last; an array's elements move to the pool when it is done.
    std::vector<Value> stack_;

    bool charge(std::uint64_t bytes) {
        used_ += bytes;
        if (used_ > budget_) return fail("the stream claims far more data than it holds");
        return true;
    }

    // A length-prefixed string, copied into the graph's memory.
    bool lps(std::string& out) {
        std::string_view text;
        if (!ByteCursor::lps(text) || !charge(text.size())) return false;
        out.assign(text);
        return true;
    }

    bool primitive(PrimitiveType t, Value& out) {
        std::string_view decimal;
        if (!primitiveBits(t, out.bits, decimal)) return false;
        out.kind = Value::Kind::Primitive;
        out.primitive = t;
        if (t == PrimitiveType::Single) {  // kept as the bits of the double
            std::uint32_t v = std::uint32_t(out.bits);
            float f;
            std::memcpy(&f, &v, 4);
            const double d = f;
            std::memcpy(&out.bits, &d, 8);
        } else if (t == PrimitiveType::Decimal) {  // kept as its text
            if (!charge(decimal.size() + sizeof(std::string))) return false;
            out.bits = graph_.addString(std::string(decimal)).index();
        }
        return true;
    }

    // Object ids -------------------------------------------------------------------------------------------

    // The packed node an id names, or 0.
    std::uint32_t lookup(std::int32_t id) const {
        if (id > 0 && std::size_t(id) < denseIds_.size()) return denseIds_[std::size_t(id)];
        auto it = sparseIds_.find(id);
        return it == sparseIds_.end() ? 0 : it->second;
    }

    bool defineId(std::int32_t id, Value node) {
        if (lookup(id)) return fail("object id " + std::to_string(id) + " is defined twice");
        const std::uint32_t packed = pack(node.kind, node.index());
        // Ids of the standard producers are small and dense; every record that defines one takes at least
        // six bytes, so a table indexed by ids up to a sixth of the input size stays well within it.
        const std::size_t limit = size() / 6 + 16;
        if (id > 0 && std::size_t(id) < limit) {
            if (std::size_t(id) >= denseIds_.size())
                denseIds_.resize(std::max(std::size_t(id) + 1, std::min(limit, denseIds_.size() * 2)));
            denseIds_[std::size_t(id)] = packed;
        } else {
            sparseIds_[id] = packed;
        }
        return true;
    }

    // Moves the values from `base` up the stack into the pool; returns where they start.
    std::uint32_t toPool(std::size_t base) {
        const auto first = std::uint32_t(graph_.values.size());
        graph_.values.insert(graph_.values.end(), stack_.begin() + std::ptrdiff_t(base), stack_.end());
        stack_.resize(base);
        return first;
    }

    // Metadata -----------------------------------------------------------------------------------------

    bool library() {
        std::int32_t id = 0;
        std::string name;
        if (!i32(id) || !lps(name) || !charge(sizeof(std::string) + 32)) return false;
        libraries_[id] = std::move(name);  // a later record of the same id names it anew
        return true;
    }
    bool libraryName(std::string& out) {
        std::int32_t id = 0;
        if (!i32(id)) return false;
        auto it = libraries_.find(id);
        if (it == libraries_.end()) return fail("library " + std::to_string(id) + " is not defined");
        out = it->second;
        return true;
    }

    bool typeInfoExtra(TypeInfo& t) {
        switch (t.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                return primitiveType(t.primitive);
            case BinaryType::SystemClass:
                return lps(t.className);
            case BinaryType::Class:
                return lps(t.className) && libraryName(t.library);
            default:
                return true;
        }
    }
    bool binaryType(TypeInfo& t) { return ByteCursor::binaryType(t.type); }

    // ClassInfo, then (when `typed`) MemberTypeInfo, then (when `hasLibrary`) the library id.
    bool classInfo(std::int32_t& id, ClassInfo& info, bool typed, bool hasLibrary) {
        std::int32_t members = 0;
        if (!i32(id) || !lps(info.name) || !count(members, "member count")) return false;
        if (std::size_t(members) > remaining()) return truncated();
        if (!charge(std::uint64_t(members) * (sizeof(std::string) + (typed ? sizeof(TypeInfo) : 0)))) return false;
        info.memberNames.resize(std::size_t(members));
        for (auto& name : info.memberNames)
            if (!lps(name)) return false;
        if (typed) {
            info.memberTypes.resize(std::size_t(members));
            for (auto& t : info.memberTypes)
                if (!binaryType(t)) return false;
            for (auto& t : info.memberTypes)
                if (!typeInfoExtra(t)) return false;
        }
        if (hasLibrary) return libraryName(info.library);
        return true;
    }

    // Values ------------------------------------------------------------------------------------------------

    // A record in a member or element position.
    bool item(Item& it, int depth) {
        for (;;) {
            std::uint8_t type = 0;
            if (!u8(type)) return false;
            switch (type) {
                case kBinaryLibrary:
                    if (!library()) return false;
                    continue;  // a library may come just before the class that needs it
                case kObjectNull:
                    it.value = Value{};
                    return true;
                case kObjectNullMultiple256: {
                    std::uint8_t n = 0;
                    if (!u8(n)) return false;
                    if (n == 0) return fail("empty run of nulls");
                    it.nullRun = n;
                    return true;
                }
                case kObjectNullMultiple: {
                    std::int32_t n = 0;
                    if (!count(n, "null count")) return false;
                    if (n == 0) return fail("empty run of nulls");
                    it.nullRun = std::uint32_t(n);
                    return true;
                }
                case kMemberReference: {
                    std::int32_t id = 0;
                    if (!i32(id)) return false;
                    it.value = Value{kUnresolved, PrimitiveType::Null, std::uint32_t(id)};
                    return true;
                }
                case kMemberPrimitiveTyped: {
                    PrimitiveType t = {};
                    return primitiveType(t) && primitive(t, it.value);
                }
                default:
                    return object(type, it.value, depth);
            }
        }
    }

    // A record that defines an object, an array or a string; `out` refers to its node.
    bool object(std::uint8_t type, Value& out, int depth) {
        if (depth > kMaxDepth) return fail("objects nested too deeply");
        switch (type) {
            case kBinaryObjectString: {
                std::int32_t id = 0;
                if (!i32(id) || !charge(sizeof(std::string))) return false;
                out = Value::ref(Value::Kind::String, std::uint32_t(graph_.strings.size()));
                return lps(graph_.strings.emplace_back()) && defineId(id, out);
            }
            case kClassWithId: {
                std::int32_t id = 0, metadataId = 0;
                if (!i32(id) || !i32(metadataId)) return false;
                const Value source = unpack(lookup(metadataId));
                if (!lookup(metadataId) || source.kind != Value::Kind::Object)
                    return fail("object " + std::to_string(id) + " reuses the metadata of an unknown object");
                return classObject(id, graph_.objects[source.index()].classIndex, out, depth);
            }
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: {
                const bool typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
                const bool user = type == kClassWithMembers || type == kClassWithMembersAndTypes;
                std::int32_t id = 0;
                ClassInfo info;
                if (!charge(sizeof(ClassInfo)) || !classInfo(id, info, typed, user)) return false;
                return classObject(id, graph_.addClass(std::move(info)), out, depth);
            }
            case kBinaryArray:
                return binaryArray(out, depth);
            case kArraySinglePrimitive: {
                std::int32_t id = 0, length = 0;
                PrimitiveType t = {};
                if (!i32(id) || !count(length, "array length") || !primitiveType(t)) return false;
                TypeInfo et;
                et.type = BinaryType::Primitive;
                et.primitive = t;
                return array(id, std::move(et), std::uint32_t(length), out, depth);
            }
            case kArraySingleObject:
            case kArraySingleString: {
                std::int32_t id = 0, length = 0;
                if (!i32(id) || !count(length, "array length")) return false;
                TypeInfo et;
                et.type = type == kArraySingleString ? BinaryType::String : BinaryType::Object;
                return array(id, std::move(et), std::uint32_t(length), out, depth);
            }
            case kMethodCall:
            case kMethodReturn:
                return fail("remote method calls are not record data");
            case kHeader:
                return fail("a second stream header");
            case kMessageEnd:
                return fail("the stream ends inside an object");
            default:
                return fail("unknown record type " + std::to_string(type));
        }
    }

    bool classObject(std::int32_t id, std::uint32_t classIndex, Value& out, int depth) {
        if (!charge(sizeof(ObjectNode))) return false;
        const auto index = std::uint32_t(graph_.objects.size());
        const std::size_t n = graph_.classes[classIndex].memberNames.size();
        const bool typed = !graph_.classes[classIndex].memberTypes.empty();
        if (!charge(n * sizeof(Value))) return false;
        // The members go straight to their place in the pool; objects defined inline among them take the
        // places after.
        const std::size_t first = graph_.values.size();
        graph_.values.resize(first + n);
        graph_.objects.push_back({classIndex, std::uint32_t(first), std::uint32_t(n)});
        out = Value::ref(Value::Kind::Object, index);
        if (!defineId(id, out)) return false;
        for (std::size_t i = 0; i < n;) {
            // Looked up anew each time: reading a member may add classes (and move the table).
            const ClassInfo& c = graph_.classes[classIndex];
            if (typed && c.memberTypes[i].type == BinaryType::Primitive) {
                Value v;
                if (!primitive(c.memberTypes[i].primitive, v)) return false;
                graph_.values[first + i++] = v;
                continue;
            }
            Item it;
            if (!item(it, depth + 1)) return false;
            if (it.nullRun) {
                if (it.nullRun > n - i) return fail("a run of nulls longer than the members left");
                i += it.nullRun;  // the members are null already
                continue;
            }
            graph_.values[first + i++] = it.value;
        }
        return true;
    }

    bool binaryArray(Value& out, int depth) {
        std::int32_t id = 0, rank = 0;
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
            if (total > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return fail("array too large");
        }
        if (arrayType >= 3) {  // the offset forms carry lower bounds, which do not matter here
            for (std::int32_t r = 0; r < rank; ++r) {
                std::int32_t bound = 0;
                if (!i32(bound)) return false;
            }
        }
        TypeInfo et;
        if (!binaryType(et) || !typeInfoExtra(et)) return false;
        return array(id, std::move(et), std::uint32_t(total), out, depth);
    }

    bool array(std::int32_t id, TypeInfo elementType, std::uint32_t length, Value& out, int depth) {
        const bool raw = elementType.type == BinaryType::Primitive;
        const PrimitiveType primitiveType = elementType.primitive;
        if (!charge(sizeof(ArrayNode))) return false;
        const auto index = std::uint32_t(graph_.arrays.size());
        graph_.arrays.push_back({std::move(elementType), length, 0, 0});
        out = Value::ref(Value::Kind::Array, index);
        if (!defineId(id, out)) return false;
        const std::size_t base = stack_.size();
        if (raw) {
            if (std::uint64_t(length) * std::uint64_t(minPrimitiveSize(primitiveType)) > remaining())
                return truncated();
            if (!charge(std::uint64_t(length) * sizeof(Value))) return false;
            stack_.resize(base + length);
            for (std::size_t i = base; i < base + length; ++i) {
                Value v;
                if (!primitive(primitiveType, v)) return false;
                stack_[i] = v;
            }
        } else {
            // Every element takes at least one byte, except in runs of nulls; nulls at the end stay implicit.
            std::uint32_t filled = 0;  // elements read, nulls included
            std::uint32_t nulls = 0;   // nulls read but not yet stored
            while (filled < length) {
                Item it;
                if (!item(it, depth + 1)) return false;
                if (it.nullRun) {
                    if (it.nullRun > length - filled) return fail("a run of nulls longer than the array");
                    filled += it.nullRun;
                    nulls += it.nullRun;
                    continue;
                }
                if (!charge(std::uint64_t(nulls + 1) * sizeof(Value))) return false;
                stack_.insert(stack_.end(), nulls, Value{});
                nulls = 0;
                stack_.push_back(it.value);
                ++filled;
            }
        }
        ArrayNode& a = graph_.arrays[index];
        a.count = std::uint32_t(stack_.size() - base);
        a.first = toPool(base);
        return true;
    }

    // The stream -----------------------------------------------------------------------------------------

    bool readStream() {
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
            Value ignored;
            if (!object(type, ignored, 0)) return false;
        }
        for (Value& v : graph_.values) {
            if (v.kind != kUnresolved) continue;
            const auto id = std::int32_t(std::uint32_t(v.bits));
            const std::uint32_t target = lookup(id);
            if (!target) return fail("a reference to object " + std::to_string(id) + ", which the stream lacks");
            v = unpack(target);
        }
        const std::uint32_t root = lookup(rootId);
        if (!root) return fail("the root object " + std::to_string(rootId) + " is missing");
        graph_.root = unpack(root);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    explicit Writer(const ObjectGraph& g)
        : g_(g),
          stringIds_(g.strings.size(), 0),
          objectIds_(g.objects.size(), 0),
          arrayIds_(g.arrays.size(), 0),
          classIds_(g.classes.size(), 0) {}

    Result<Bytes> run() {
        if (!g_.object(g_.root)) return Error{"the root is not an object"};
        if (g_.values.size() > std::numeric_limits<std::uint32_t>::max()) return Error{"the graph is too large"};
        std::size_t estimate = 64 + 9 * g_.objects.size() + 32 * g_.arrays.size() + 9 * g_.values.size();
        for (const std::string& s : g_.strings) estimate += s.size() + 10;
        out_.reserve(estimate);

        // Header: root object 1, header id -1, format version 1.0.
        u8(kHeader);
        i32(1);
        i32(-1);
        i32(1);
        i32(0);
        objectIds_[g_.root.index()] = 1;
        // The libraries, each once, before everything that names them.
        std::int32_t next = 2;
        auto addLibrary = [&](const std::string& name) {
            if (name.empty() || libraries_.count(name)) return;
            libraries_[name] = next;
            u8(kBinaryLibrary);
            i32(next++);
            lps(name);
        };
        for (const ClassInfo& c : g_.classes) {
            addLibrary(c.library);
            for (const TypeInfo& t : c.memberTypes)
                if (t.type == BinaryType::Class) addLibrary(t.library);
        }
        for (const ArrayNode& a : g_.arrays)
            if (a.elementType.type == BinaryType::Class) addLibrary(a.elementType.library);
        nextId_ = next;

        queue_.push_back(g_.root);
        for (std::size_t q = 0; q < queue_.size(); ++q)
            if (!node(queue_[q])) return Error{error_};
        u8(kMessageEnd);
        return std::move(out_);
    }

private:
    const ObjectGraph& g_;
    Bytes out_;
    // The object id of every string, object and array; 0 until it has one.
    std::vector<std::int32_t> stringIds_, objectIds_, arrayIds_;
    std::vector<std::int32_t> classIds_;  // per class: the object that carried its metadata
    std::unordered_map<std::string, std::int32_t> libraries_;
    std::vector<Value> queue_;  // objects and arrays referred to, in the order of their ids
    std::int32_t nextId_ = 2;
    std::string error_;

    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    void u8(std::uint8_t v) { out_.push_back(v); }
    template <class T>
    void le(T v) {
        std::uint8_t b[sizeof(T)];
        std::uint64_t x = std::uint64_t(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = std::uint8_t(x >> (8 * i));
        out_.insert(out_.end(), b, b + sizeof(T));
    }
    void i32(std::int32_t v) { le(std::uint32_t(v)); }
    void lps(std::string_view s) {
        std::uint32_t n = std::uint32_t(s.size());
        while (n >= 0x80) {
            out_.push_back(std::uint8_t(n | 0x80));
            n >>= 7;
        }
        out_.push_back(std::uint8_t(n));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
        out_.insert(out_.end(), bytes, bytes + s.size());
    }
    bool libraryId(const std::string& name) {
        auto it = libraries_.find(name);
        if (it == libraries_.end()) return fail("a user class without a library");
        i32(it->second);
        return true;
    }

    bool primitive(PrimitiveType t, const Value& v) {
        if (v.kind == Value::Kind::Null) return fail("a null primitive");
        if (v.primitive != t) return fail("a primitive of another type than its member");
        switch (t) {
            case PrimitiveType::Boolean:
                u8(v.bits ? 1 : 0);
                return true;
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
                u8(std::uint8_t(v.bits));
                return true;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
                le(std::uint16_t(v.bits));
                return true;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
                le(std::uint32_t(v.bits));
                return true;
            case PrimitiveType::Single: {
                double d;
                std::memcpy(&d, &v.bits, 8);
                const float f = float(d);
                std::uint32_t x = 0;
                std::memcpy(&x, &f, 4);
                le(x);
                return true;
            }
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                le(v.bits);
                return true;
            case PrimitiveType::Char: {
                const std::uint32_t cp = std::uint32_t(v.bits);
                if (cp > 0x10ffff) return fail("an invalid character");
                if (cp < 0x80)
                    u8(std::uint8_t(cp));
                else if (cp < 0x800)
                    u8(std::uint8_t(0xc0 | cp >> 6)), u8(std::uint8_t(0x80 | (cp & 0x3f)));
                else if (cp < 0x10000)
                    u8(std::uint8_t(0xe0 | cp >> 12)), u8(std::uint8_t(0x80 | (cp >> 6 & 0x3f))),
                        u8(std::uint8_t(0x80 | (cp & 0x3f)));
                else
                    u8(std::uint8_t(0xf0 | cp >> 18)), u8(std::uint8_t(0x80 | (cp >> 12 & 0x3f))),
                        u8(std::uint8_t(0x80 | (cp >> 6 & 0x3f))), u8(std::uint8_t(0x80 | (cp & 0x3f)));
                return true;
            }
            case PrimitiveType::Decimal: {
                if (v.index() >= g_.strings.size()) return fail("a decimal without its text");
                lps(g_.strings[v.index()]);
                return true;
            }
            default:
                return fail("an invalid primitive type");
        }
    }

    // A value in a position that takes records (untyped members, non-primitive members, elements).
    bool item(const Value& v) {
        std::vector<std::int32_t>* ids = nullptr;
        switch (v.kind) {
            case Value::Kind::Null:
                u8(kObjectNull);
                return true;
            case Value::Kind::Primitive:
                if (!validPrimitive(v.primitive)) return fail("an invalid primitive type");
                u8(kMemberPrimitiveTyped);
                u8(std::uint8_t(v.primitive));
                return primitive(v.primitive, v);
            case Value::Kind::String:
                ids = &stringIds_;
                break;
            case Value::Kind::Object:
                ids = &objectIds_;
                break;
            case Value::Kind::Array:
                ids = &arrayIds_;
                break;
            default:
                return fail("an invalid value");
        }
        if (v.index() >= ids->size()) return fail("a reference to a missing node");
        std::int32_t& id = (*ids)[v.index()];
        if (id) {
            u8(kMemberReference);
            i32(id);
            return true;
        }
        id = nextId_++;
        if (v.kind == Value::Kind::String) {  // strings are written where first met
            u8(kBinaryObjectString);
            i32(id);
            lps(g_.strings[v.index()]);
            return true;
        }
        queue_.push_back(v);  // objects and arrays follow once the current one is done
        u8(kMemberReference);
        i32(id);
        return true;
    }

    void typeExtra(const TypeInfo& t) {
        switch (t.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                u8(std::uint8_t(t.primitive));
                break;
            case BinaryType::SystemClass:
                lps(t.className);
                break;
            case BinaryType::Class:
                lps(t.className);
                libraryId(t.library);
                break;
            default:
                break;
        }
    }

    bool node(Value v) {
        if (v.kind == Value::Kind::Object) return object(objectIds_[v.index()], g_.objects[v.index()]);
        return array(arrayIds_[v.index()], g_.arrays[v.index()]);
    }

    bool inPool(std::uint32_t first, std::uint32_t count) const {
        return std::uint64_t(first) + count <= g_.values.size();
    }

    bool object(std::int32_t id, const ObjectNode& o) {
        if (o.classIndex >= g_.classes.size()) return fail("an object of a missing class");
        const ClassInfo& c = g_.classes[o.classIndex];
        if (o.count != c.memberNames.size() || !inPool(o.first, o.count))
            return fail("class " + c.name + ": wrong number of members");
        const bool typed = !c.memberTypes.empty();
        if (typed && c.memberTypes.size() != c.memberNames.size())
            return fail("class " + c.name + ": wrong number of member types");
        if (std::int32_t meta = classIds_[o.classIndex]) {
            u8(kClassWithId);
            i32(id);
            i32(meta);
        } else {
            classIds_[o.classIndex] = id;
            const bool system = c.library.empty();
            u8(typed ? (system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes)
                     : (system ? kSystemClassWithMembers : kClassWithMembers));
            i32(id);
            lps(c.name);
            i32(std::int32_t(c.memberNames.size()));
            for (const auto& name : c.memberNames) lps(name);
            if (typed) {
                for (const TypeInfo& t : c.memberTypes) u8(std::uint8_t(t.type));
                for (const TypeInfo& t : c.memberTypes) {
                    if (t.type == BinaryType::Class && t.library.empty())
                        return fail("class " + c.name + ": a user class member without a library");
                    typeExtra(t);
                }
            }
            if (!system && !libraryId(c.library)) return false;
        }
        const std::span<const Value> members = g_.members(o);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const bool ok = typed && c.memberTypes[i].type == BinaryType::Primitive
                                ? primitive(c.memberTypes[i].primitive, members[i])
                                : item(members[i]);
            if (!ok) return fail("class " + c.name + ", member " + c.memberNames[i] + ": " + error_);
        }
        return true;
    }

    bool array(std::int32_t id, const ArrayNode& a) {
        if (a.count > a.length || !inPool(a.first, a.count)) return fail("an array with more elements than its length");
        const std::span<const Value> elements = g_.elements(a);
        const TypeInfo& t = a.elementType;
        if (t.type == BinaryType::Primitive) {
            if (!validPrimitive(t.primitive)) return fail("an array of an invalid primitive type");
            u8(kArraySinglePrimitive);
            i32(id);
            i32(std::int32_t(a.length));
            u8(std::uint8_t(t.primitive));
            for (const Value& e : elements)
                if (!primitive(t.primitive, e)) return false;
            const Value zero = Value::primitiveBits(t.primitive, 0);
            for (std::size_t i = a.count; i < a.length; ++i)
                if (!primitive(t.primitive, zero)) return false;
            return true;
        }
        if (t.type == BinaryType::String || t.type == BinaryType::Object) {
            u8(t.type == BinaryType::String ? kArraySingleString : kArraySingleObject);
            i32(id);
            i32(std::int32_t(a.length));
        } else {
            if (t.type == BinaryType::Class && t.library.empty())
                return fail("an array of a user class without a library");
            u8(kBinaryArray);
            i32(id);
            u8(0);  // single-dimensional
            i32(1);
            i32(std::int32_t(a.length));
            u8(std::uint8_t(t.type));
            typeExtra(t);
        }
        std::uint32_t nulls = 0;
        auto flushNulls = [&] {
            if (nulls == 1) {
                u8(kObjectNull);
            } else if (nulls > 1 && nulls < 256) {
                u8(kObjectNullMultiple256);
                u8(std::uint8_t(nulls));
            } else if (nulls >= 256) {
                u8(kObjectNullMultiple);
                i32(std::int32_t(nulls));
            }
            nulls = 0;
        };
        for (const Value& e : elements) {
            if (e.isNull()) {
                ++nulls;
                continue;
            }
            flushNulls();
            if (!item(e)) return false;
        }
        nulls += a.length - a.count;
        flushNulls();
        return true;
    }
};

}  // namespace

Result<Bytes> NrbfSerializer::serialize(const ObjectGraph& graph) {
    return Writer(graph).run();
}

Result<ObjectGraph> NrbfSerializer::deserialize(std::span<const std::uint8_t> bytes) {
    return Reader(bytes).run();
}

}  // namespace quorane
