// The first pass over a stream: its structure checked, where each object is defined noted.
#include "core/records/nrbf_index.h"

namespace quorane::nrbf {

// The first error wins: once error_ is set, later calls leave it alone, so the message keeps the
// place where things first went wrong while the failure passes up through the callers. The result
// is false so that a parsing method can end with it directly.
bool ByteCursor::fail(const std::string& what) {
    if (error_.empty()) error_ = what + " (at byte " + std::to_string(p_ - begin_) + ")";
    return false;
}

// Gives an id its node and returns the node's index; -1 means that the error is set. Both id
// tables hold index + 1, so 0 is free to mean "not defined", and the duplicate check is a plain
// test of lookup().
std::int64_t StreamIndex::define(std::int32_t id, Node node) {
    if (lookup(id)) return fail("object id " + std::to_string(id) + " is defined twice"), -1;
    if (!charge(sizeof(Node) + sizeof(std::uint32_t))) return -1;
    nodes_.push_back(node);
    const auto packed = std::uint32_t(nodes_.size());
    // Ids of the standard producers are small and dense; every record that defines one takes at least
    // six bytes, so a table indexed by ids up to a sixth of the input size stays well within it.
    const std::size_t limit = size() / 6 + 16;
    // Ids below the limit go to the table, the rest, zero and negative ones included, to the map.
    // The table does not grow past the limit, so lookup() cannot mistake an id of the map for an
    // empty slot. With 600 bytes of input the limit is 116: if the table has 40 slots, id 50 grows
    // it to 80 and id 100 to 101.
    if (id > 0 && std::size_t(id) < limit) {
        if (std::size_t(id) >= denseIds_.size())
            denseIds_.resize(std::max(std::size_t(id) + 1, std::min(limit, denseIds_.size() * 2)));
        denseIds_[std::size_t(id)] = packed;
    } else {
        // A map entry costs more than the table slot charged above, so it is charged 64 bytes on
        // top.
        if (!charge(64)) return -1;
        sparseIds_[id] = packed;
    }
    return std::int64_t(packed - 1);
}

bool StreamIndex::library() {
    std::int32_t id = 0;
    std::string_view name;
    if (!i32(id) || !lps(name) || !charge(64)) return false;
    libraries_[id] = name;  // a later record of the same id names it anew
    return true;
}

// A library has to be defined before the class that refers to it. Its name is taken at this
// moment, so a class keeps it even when a later record gives the same id another name.
bool StreamIndex::knownLibrary(std::string_view& name) {
    std::int32_t id = 0;
    if (!i32(id)) return false;
    auto it = libraries_.find(id);
    if (it == libraries_.end()) return fail("library " + std::to_string(id) + " is not defined");
    name = it->second;
    return true;
}

// Reads what the stream stores after a type, which depends on that type. For the types under
// default it stores nothing, and reading anything here would put the cursor out of step for the
// next member.
bool StreamIndex::typeExtra(Member& m) {
    switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: return primitiveType(m.primitive);
        case BinaryType::SystemClass: return lps(m.className);
        case BinaryType::Class: return lps(m.className) && knownLibrary(m.library);
        default: return true;
    }
}

bool StreamIndex::classInfo(std::int32_t& id, bool typed, bool user) {
    Class c;
    c.typed = typed;
    std::int32_t members = 0;
    if (!i32(id) || !lps(c.name) || !count(members, "member count")) return false;
    // A name takes at least one byte, its length prefix, so a count above the bytes left cannot be
    // true. The test stands before the resize, which would otherwise allocate for a count the
    // input merely claims.
    if (std::size_t(members) > remaining()) return truncated();
    if (!charge(sizeof(Class) + std::uint64_t(members) * sizeof(Member))) return false;
    c.members.resize(std::size_t(members));
    for (Member& m : c.members)
        if (!lps(m.name)) return false;
    if (typed) {
        // The types of all members come first and their extra data after them, so the two loops
        // cannot be merged into one.
        for (Member& m : c.members)
            if (!binaryType(m.type)) return false;
        for (Member& m : c.members)
            if (!typeExtra(m)) return false;
    }
    if (user && !knownLibrary(c.library)) return false;
    // Added once it is complete. scanRecord() takes the last index of classes_ for the new class,
    // so nothing else may be added before it does.
    classes_.push_back(std::move(c));
    return true;
}

bool StreamIndex::skipPrimitive(PrimitiveType t) {
    // These two vary in length and have to be read to find where they end. For the others the
    // minimum size is the exact size.
    if (t == PrimitiveType::Char || t == PrimitiveType::Decimal) {
        std::uint64_t ignored = 0;
        return primitive(t, ignored);
    }
    return skip(std::size_t(minPrimitiveSize(t)));
}

// A single null leaves `nulls` at 0 and counts as one position, just as a value does; item()
// reports the same record as 1. Callers move on by `nulls`, or by one position when it is 0.
bool StreamIndex::scanItem(std::uint32_t& nulls, int depth) {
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
                // An empty run would reach the caller as 0, which stands for one value, and a
                // position would count as filled that the stream did not fill.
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
                // The target is not looked up yet, since it may be defined further on. item()
                // checks it once the ids are all known.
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

bool StreamIndex::scanRecord(std::uint8_t type, int depth) {
    // Records at the top of the stream have depth 0 and those in their members or elements 1, so
    // depths up to 64 pass and 65 is refused.
    if (depth > kMaxDepth) return fail("objects nested too deeply");
    std::int32_t id = 0;
    switch (type) {
        case kBinaryObjectString: {
            std::string_view text;
            if (!i32(id) || !lps(text)) return false;
            Node n{Node::String};
            n.size = std::uint32_t(text.size());
            // The text is a view into the input, so its distance from begin_ is its offset. It
            // fits 32 bits because index() refuses streams above 1 GB.
            n.at = std::uint32_t(reinterpret_cast<const std::uint8_t*>(text.data()) - begin_);
            n.end = offset();
            return define(id, n) >= 0;
        }
        case kClassWithId: {
            std::int32_t metadataId = 0;
            if (!i32(id) || !i32(metadataId)) return false;
            // The object whose metadata is reused must come earlier in the stream. It may also be
            // the one around this record, as scanObject() defines an object before it walks the
            // members. Nothing is copied: both nodes hold the same class index.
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
                // Tested after each factor, so the total is below 2^31 before the next
                // multiplication and the product with a 32-bit length stays within 64 bits.
                // Lengths of 3, 4 and 5 give 60 elements, which are then walked as one flat
                // sequence.
                if (total > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                    return fail("array too large");
            }
            // The offset forms carry lower bounds, which do not matter here.
            if (arrayType >= 3 && !skip(4 * std::size_t(rank))) return false;
            Member et;
            if (!binaryType(et.type) || !typeExtra(et)) return false;
            std::uint32_t elementClass = 0;
            // Only element types with a class name need an entry. The node keeps its index + 1, so
            // that 0 means there is none.
            if (!et.className.empty()) {
                if (!charge(sizeof(Member))) return false;
                arrayTypes_.push_back(et);
                elementClass = std::uint32_t(arrayTypes_.size());
            }
            return scanArray(id, et.type, et.primitive, std::uint32_t(total), depth, elementClass);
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

// The node is defined before the members are walked, and its end is filled in afterwards. It is
// held by index because a nested definition may move nodes_ and leave a reference dangling.
bool StreamIndex::scanObject(std::int32_t id, std::uint32_t classIndex, int depth) {
    Node n{Node::Object};
    n.size = classIndex;
    n.at = offset();
    const std::int64_t at = define(id, n);
    if (at < 0) return false;
    const std::size_t count = classes_[classIndex].members.size();
    for (std::size_t i = 0; i < count;) {
        // Looked up anew each time: scanning a member may add classes (and move the table).
        const Class& c = classes_[classIndex];
        // A primitive member of a typed class is stored as its bare value, without a record type
        // in front. Other members, and those of an untyped class, are records and go through
        // scanItem().
        if (c.typed && c.members[i].type == BinaryType::Primitive) {
            if (!skipPrimitive(c.members[i].primitive)) return false;
            ++i;
            continue;
        }
        std::uint32_t nulls = 0;
        if (!scanItem(nulls, depth + 1)) return false;
        // With five members and i at 3, a run of two fits and a run of three is refused. The
        // readers rely on this test: they skip by the length of a run without checking it again.
        if (nulls > count - i) return fail("a run of nulls longer than the members left");
        i += nulls ? nulls : 1;
    }
    nodes_[std::size_t(at)].end = offset();
    return true;
}

bool StreamIndex::index(std::uint32_t& root) {
    // Far beyond any record file; it keeps every index and count within 32 bits.
    if (size() > (std::size_t(1) << 30)) return refuse("the stream is larger than 1 GB");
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
        // These records fill a member or element position, and at the top of the stream there is
        // none to fill.
        if (type == kMemberReference || type == kObjectNull || type == kObjectNullMultiple ||
            type == kObjectNullMultiple256 || type == kMemberPrimitiveTyped)
            return fail("a member value outside any object");
        if (!scanRecord(type, 0)) return false;
    }
    // The root may be defined anywhere in the stream, so it is looked up after the walk. It can be
    // a string or an array as well as an object.
    const std::uint32_t node = lookup(rootId);
    if (!node) return refuse("the root object " + std::to_string(rootId) + " is missing");
    root = node - 1;
    return true;
}

// Reads the value at the cursor (the structure is known to be sound: index() walked it).
bool StreamIndex::item(Item& out) {
    out = Item{};
    for (;;) {
        std::uint8_t type = 0;
        if (!u8(type)) return false;
        switch (type) {
            // The first pass has stored the library already, so the record is just stepped over to
            // reach the value behind it.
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
                return primitiveType(out.primitive) && primitiveBits(out.primitive, out.bits, out.text);
            }
            case kBinaryObjectString: {
                std::int32_t id = 0;
                out.kind = Item::String;
                if (!i32(id) || !lps(out.text)) return false;
                // The first pass defined this id, so the lookup finds it and the subtraction does
                // not wrap.
                out.bits = lookup(id) - 1;
                return true;
            }
            case kMemberReference: {
                std::int32_t id = 0;
                if (!i32(id)) return false;
                // With the index complete, a reference to something further on resolves in the
                // same way as one to something earlier.
                const std::uint32_t node = lookup(id);
                if (!node)
                    return refuse("a reference to object " + std::to_string(id) + ", which the stream lacks");
                return resolve(node - 1, out);
            }
            default: {
                // An object or array defined right here: the first pass knows where it ends.
                std::int32_t id = 0;
                // The id is the first field of every record that defines an object or array, so it
                // is enough to find the node. The cursor then jumps past the whole record, nested
                // ones included; its contents are read separately, from the offset the node holds.
                if (!i32(id)) return false;
                const std::uint32_t node = lookup(id);
                if (!node) return refuse("object " + std::to_string(id) + " is not where the stream said");
                p_ = begin_ + nodes_[node - 1].end;
                return resolve(node - 1, out);
            }
        }
    }
}

}  // namespace quorane::nrbf
