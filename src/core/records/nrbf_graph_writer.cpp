/*
 * Turns an object graph, whose nodes refer to each other by index, into the bytes of an MS-NRBF
 * stream. The header and the libraries come first, then the root, then the objects and arrays
 * reached from it, breadth first, and an end record. An object or array gets its id and a place in
 * the queue when something first refers to it, and its record follows when its turn comes; a
 * string is written on the spot. Later mentions of the same node become references, so shared
 * nodes are written once and cycles end. The first object of a class carries the class layout, and
 * later ones name that object instead. The first failure ends the work with an error and no bytes.
 */
#include "core/records/nrbf_graph_writer.h"

#include <limits>
#include <string_view>
#include <unordered_map>

#include "core/records/nrbf_format.h"

namespace quorane::nrbf {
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


// One writer makes one stream: ids, queue and buffer carry over between calls, and `run` moves the
// buffer out. It keeps a reference to the graph, which must stay unchanged and alive meanwhile.
class Writer {
public:
    // Each id table is as long as the graph's list it stands beside, so an index checked against
    // the table is also valid in the list.
    explicit Writer(const ObjectGraph& g)
        : g_(g),
          stringIds_(g.strings.size(), 0),
          objectIds_(g.objects.size(), 0),
          arrayIds_(g.arrays.size(), 0),
          classIds_(g.classes.size(), 0) {}

    Result<Bytes> run() {
        if (!g_.object(g_.root)) return Error{"the root is not an object"};
        // Nodes address their values by 32-bit start and count, as `inPool` takes them.
        if (g_.values.size() > std::numeric_limits<std::uint32_t>::max()) return Error{"the graph is too large"};
        // Only a guess to spare reallocations; the buffer grows if it is too low. One object with
        // three values and one string of five bytes gives 64 + 9 + 27 + 15 = 115.
        std::size_t estimate = 64 + 9 * g_.objects.size() + 32 * g_.arrays.size() + 9 * g_.values.size();
        for (const std::string& s : g_.strings) estimate += s.size() + 10;
        out_.reserve(estimate);

        // Header: root object 1, header id -1, format version 1.0.
        u8(kHeader);
        i32(1);
        i32(-1);
        i32(1);
        i32(0);
        // The root has its id before any record is written, so a member pointing back to it
        // becomes a reference to 1 and does not queue it again.
        objectIds_[g_.root.index()] = 1;
        // The libraries, each once, before everything that names them.
        std::int32_t next = 2;
        auto addLibrary = [&](const std::string& name) {
            // An empty name marks a system class, which has no library record; a name already met
            // keeps its first id.
            if (name.empty() || libraries_.count(name)) return;
            libraries_[name] = next;
            u8(kBinaryLibrary);
            i32(next++);
            lps(name);
        };
        // Names are gathered from the classes, their class-typed members and the array element
        // types, which are the places where `libraryId` looks one up later.
        for (const ClassInfo& c : g_.classes) {
            addLibrary(c.library);
            for (const TypeInfo& t : c.memberTypes)
                if (t.type == BinaryType::Class) addLibrary(t.library);
        }
        for (const ArrayNode& a : g_.arrays)
            if (a.elementType.type == BinaryType::Class) addLibrary(a.elementType.library);
        // Libraries and nodes share one range of ids: with two libraries, numbered 2 and 3, the
        // next node gets 4.
        nextId_ = next;

        queue_.push_back(g_.root);
        // Goes by index because `node` appends to the queue while this loop runs, which could
        // invalidate iterators.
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
    // 0 until the first object of the class is written.
    std::vector<std::int32_t> classIds_;  // per class: the object that carried its metadata
    std::unordered_map<std::string, std::int32_t> libraries_;
    std::vector<Value> queue_;  // objects and arrays referred to, in the order of their ids
    std::int32_t nextId_ = 2;
    std::string error_;

    // Returns false so that a caller can fail in one statement. A later call replaces the text,
    // which `object` uses to put the class and member in front of the inner message.
    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    void u8(std::uint8_t v) { out_.push_back(v); }
    // Shifts the bytes out lowest first, so the result does not depend on the machine's byte
    // order: a 16-bit 0x0102 is written as 02 01.
    template <class T>
    void le(T v) {
        std::uint8_t b[sizeof(T)];
        std::uint64_t x = std::uint64_t(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = std::uint8_t(x >> (8 * i));
        out_.insert(out_.end(), b, b + sizeof(T));
    }
    void i32(std::int32_t v) { le(std::uint32_t(v)); }
    // The length counts bytes, not characters, and goes out seven bits at a time, lowest first,
    // with the high bit set while more follow: 300 becomes AC 02.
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

    // The value's type must be exactly the declared one; nothing is converted. No type code is
    // written here, so where the reader cannot know the type, `item` writes it first.
    bool primitive(PrimitiveType t, const Value& v) {
        if (v.kind == Value::Kind::Null) return fail("a null primitive");
        if (v.primitive != t) return fail("a primitive of another type than its member");
        switch (t) {
            case PrimitiveType::Boolean:
                u8(v.bits ? 1 : 0);
                return true;
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
                // The cast keeps the low byte, so a sign-extended -1 is written as FF; the wider
                // integers below are cut the same way.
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
            // A Single is held in the graph as the bits of a double, so it is narrowed to a float
            // before its four bytes are written: 1.5 gives 00 00 C0 3F.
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
                // A character is written as bare UTF-8 without a length, since its first byte
                // tells how many follow: U+00E9 becomes C3 A9.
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
                // A decimal is written as text, taken from the graph's strings by index; it gets
                // no string id and cannot be referred to.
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
        // Strings, objects and arrays differ only in their id table, so the switch picks the table
        // and the code after it serves all three.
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
        // A reference into the table, so the assignment below marks the node as known before its
        // record is written; a cycle then meets the id and stops.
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
        // This reference points forward: a reader meets the id before the record that defines it.
        u8(kMemberReference);
        i32(id);
        return true;
    }

    // Writes what follows a type code: the primitive's code, a class name, or a class name with
    // its library id. Other types have nothing more to say.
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
                // The result can be ignored: both callers refuse an empty library before coming
                // here, and `run` has registered the others.
                libraryId(t.library);
                break;
            default:
                break;
        }
    }

    // The queue holds only objects and arrays, and each index was checked before it was queued.
    bool node(Value v) {
        if (v.kind == Value::Kind::Object) return object(objectIds_[v.index()], g_.objects[v.index()]);
        return array(arrayIds_[v.index()], g_.arrays[v.index()]);
    }

    // Adds in 64 bits because a 32-bit sum could wrap: a start of 4294967295 with a count of 2
    // would come out as 1 and pass.
    bool inPool(std::uint32_t first, std::uint32_t count) const {
        return std::uint64_t(first) + count <= g_.values.size();
    }

    bool object(std::int32_t id, const ObjectNode& o) {
        if (o.classIndex >= g_.classes.size()) return fail("an object of a missing class");
        const ClassInfo& c = g_.classes[o.classIndex];
        if (o.count != c.memberNames.size() || !inPool(o.first, o.count))
            return fail("class " + c.name + ": wrong number of members");
        // A class without member types is written as untyped, and each of its members then goes
        // out as a record that tells its own type.
        const bool typed = !c.memberTypes.empty();
        if (typed && c.memberTypes.size() != c.memberNames.size())
            return fail("class " + c.name + ": wrong number of member types");
        // The layout is written once for each class. If objects 4 and 7 share a class, 7 is
        // written as its own id followed by 4, and the reader takes names and types from there.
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
                // Two passes, since the format puts the type codes of all members together first
                // and their extra data after them, in the same order.
                for (const TypeInfo& t : c.memberTypes) u8(std::uint8_t(t.type));
                for (const TypeInfo& t : c.memberTypes) {
                    if (t.type == BinaryType::Class && t.library.empty())
                        return fail("class " + c.name + ": a user class member without a library");
                    typeExtra(t);
                }
            }
            // The library id closes the layout, after the types; a system class has none.
            if (!system && !libraryId(c.library)) return false;
        }
        const std::span<const Value> members = g_.members(o);
        for (std::size_t i = 0; i < members.size(); ++i) {
            // A member declared primitive is written as a bare value, because the layout already
            // gives its type; any other goes through `item` as a record.
            const bool ok = typed && c.memberTypes[i].type == BinaryType::Primitive
                                ? primitive(c.memberTypes[i].primitive, members[i])
                                : item(members[i]);
            // Adds the place to the reason, as in "class Pratica, member tipo: a null primitive".
            if (!ok) return fail("class " + c.name + ", member " + c.memberNames[i] + ": " + error_);
        }
        return true;
    }

    // An array may store fewer elements than its length; the stream has no such short form, so the
    // missing tail is written out as zero bits or nulls.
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
            // Primitive arrays cannot hold null records, so the tail is filled with values of zero
            // bits: two elements stored for a length of five give three of them.
            const Value zero = Value::primitiveBits(t.primitive, 0);
            for (std::size_t i = a.count; i < a.length; ++i)
                if (!primitive(t.primitive, zero)) return false;
            return true;
        }
        // Arrays of strings and of plain objects have short records of their own; the rest need
        // the general array record, which spells out the element type.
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
            // The number of dimensions, followed by the length of that one dimension.
            i32(1);
            i32(std::int32_t(a.length));
            u8(std::uint8_t(t.type));
            typeExtra(t);
        }
        // Nulls are counted, not written at once, so that a run of them takes a single record.
        std::uint32_t nulls = 0;
        auto flushNulls = [&] {
            // The shortest form for the run: one null takes one byte, 2 to 255 take two bytes, and
            // 256 or more take five.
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
            // The pending run must go out before this element, or the element would land at an
            // earlier position in the array.
            flushNulls();
            if (!item(e)) return false;
        }
        // The missing tail joins any nulls at the end of the stored elements: three stored with
        // the last one null, for a length of ten, give one run of 1 + 7 = 8.
        nulls += a.length - a.count;
        flushNulls();
        return true;
    }
};

}  // namespace

Result<Bytes> writeGraph(const ObjectGraph& graph) {
    return Writer(graph).run();
}

}  // namespace quorane::nrbf
