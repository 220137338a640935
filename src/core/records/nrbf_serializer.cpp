/*
 * Turns a stream into an object graph, and passes the opposite direction on to writeGraph().
 * Reading first has index() walk the input and note where things are, then has build() copy
 * classes and strings and fill in objects and arrays. Nested values become references to table
 * positions, so building does not recurse however the objects are nested. Positions are fixed
 * before the first value is read, which lets a reference point forward. Failures travel as false,
 * with the message in error_, until run() turns them into an Error.
 */
#include "core/records/nrbf_serializer.h"

#include "core/records/nrbf_graph_writer.h"
#include "core/records/nrbf_index.h"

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

// The graph of a stream, built from its index: every string, object and array in the order the stream
// defines them, each value read through the index.
class Reader : StreamIndex {
public:
    // The index keeps views into these bytes, so they must stay in place until run() has returned.
    explicit Reader(std::span<const std::uint8_t> in) : StreamIndex(in) {}

    // Good for one call: it uses up the cursor and moves the graph out. The root can be set only
    // after build(), because ref() needs place_.
    Result<ObjectGraph> run() {
        std::uint32_t root = 0;
        if (!index(root) || !build()) return Error{error_};
        graph_.root = ref(root);
        return std::move(graph_);
    }

private:
    ObjectGraph graph_;
    std::vector<std::uint32_t> place_;  // per node: its index in the graph's table of its kind

    // Turns a node index, which counts all kinds together, into a position within the graph's
    // table for that kind.
    Value ref(std::uint32_t node) const {
        const Node::Kind k = nodes_[node].kind;
        return Value::ref(k == Node::String   ? Value::Kind::String
                          : k == Node::Object ? Value::Kind::Object
                                              : Value::Kind::Array,
                          place_[node]);
    }

    static TypeInfo typeOf(const Member& m) {
        return {m.type, m.primitive, std::string(m.className), std::string(m.library)};
    }

    // A primitive as the graph keeps it: a Single as the bits of the double, a Decimal as its text.
    bool primitiveValue(PrimitiveType t, std::uint64_t bits, std::string_view decimal, Value& out) {
        // The low 32 bits hold the float, which is widened by value and not by padding its bits:
        // 1.5 comes in as 3FC00000 and leaves as 3FF8000000000000.
        if (t == PrimitiveType::Single) {
            const auto v = std::uint32_t(bits);
            float f;
            std::memcpy(&f, &v, 4);
            const double d = f;
            std::memcpy(&bits, &d, 8);
        } else if (t == PrimitiveType::Decimal) {
            // The text goes to the end of the string table and the value carries its index there,
            // so it is charged like a string.
            if (!charge(decimal.size() + sizeof(std::string))) return false;
            bits = graph_.addString(std::string(decimal)).index();
        }
        out = Value::primitiveBits(t, bits);
        return true;
    }

    // The value at the cursor: a raw primitive of type `raw`, or a record when `raw` is Null. `nulls` > 0 for
    // a run of that many nulls.
    bool next(PrimitiveType raw, Value& out, std::uint32_t& nulls) {
        nulls = 0;
        // Null doubles as the mark for "not raw", in which case the record at the cursor says what
        // it holds.
        if (raw != PrimitiveType::Null) {
            std::uint64_t bits = 0;
            std::string_view decimal;
            return primitiveBits(raw, bits, decimal) && primitiveValue(raw, bits, decimal, out);
        }
        Item it;
        if (!item(it)) return false;
        switch (it.kind) {
            case Item::Null:
                nulls = it.nulls;
                out = Value{};
                return true;
            case Item::Primitive:
                return primitiveValue(it.primitive, it.bits, it.text, out);
            default:
                // For strings and references alike, the bits are a node index. The text of a
                // string is not needed here, as build() has copied it already.
                out = ref(std::uint32_t(it.bits));
                return true;
        }
    }

    bool build() {
        // Classes are copied in index order, so the class index in a node is valid in the graph
        // too. The charges come before the copies they pay for.
        for (const Class& c : classes_) {
            ClassInfo info{std::string(c.name), std::string(c.library), {}, {}};
            if (!charge(sizeof(ClassInfo) + c.name.size() +
                        c.members.size() * (sizeof(std::string) + (c.typed ? sizeof(TypeInfo) : 0))))
                return false;
            for (const Member& m : c.members) {
                if (!charge(m.name.size() + m.className.size() + m.library.size())) return false;
                info.memberNames.emplace_back(m.name);
                if (c.typed) info.memberTypes.push_back(typeOf(m));
            }
            graph_.classes.push_back(std::move(info));
        }
        std::uint32_t counts[3] = {0, 0, 0};
        place_.resize(nodes_.size());
        // Numbers the nodes of each kind separately: string, object, string, array get 0, 0, 1, 0.
        // This must be done before any value is read, since ref() may be asked for a node further
        // on.
        for (std::size_t i = 0; i < nodes_.size(); ++i) place_[i] = counts[nodes_[i].kind]++;
        // The strings first, so that the texts of decimals come after them in the table.
        graph_.strings.reserve(counts[Node::String]);
        for (const Node& n : nodes_) {
            if (n.kind != Node::String) continue;
            if (!charge(sizeof(std::string) + n.size)) return false;
            graph_.strings.emplace_back(reinterpret_cast<const char*>(begin_ + n.at), n.size);
        }
        graph_.objects.reserve(counts[Node::Object]);
        graph_.arrays.reserve(counts[Node::Array]);
        // Walked in node order with one entry added per node, so that each object and array lands
        // at the position place_ promised.
        for (const Node& n : nodes_) {
            if (n.kind == Node::Object && !object(n)) return false;
            if (n.kind == Node::Array && !array(n)) return false;
        }
        return true;
    }

    bool object(const Node& n) {
        const Class& c = classes_[n.size];
        const std::size_t count = c.members.size();
        if (!charge(sizeof(ObjectNode) + count * sizeof(Value))) return false;
        const auto first = std::uint32_t(graph_.values.size());
        // The new values start out null, so a run of nulls needs no writing. No other node adds
        // values meanwhile, which keeps the members together from `first` on.
        graph_.values.resize(first + count);
        graph_.objects.push_back({n.size, first, std::uint32_t(count)});
        return at(n.at, [&] {
            for (std::size_t i = 0; i < count;) {
                const bool raw = c.typed && c.members[i].type == BinaryType::Primitive;
                Value v;
                std::uint32_t nulls = 0;
                if (!next(raw ? c.members[i].primitive : PrimitiveType::Null, v, nulls)) return false;
                if (nulls) {
                    i += nulls;  // the members are null already
                    continue;
                }
                graph_.values[first + i++] = v;
            }
            return true;
        });
    }

    // Nulls at the end of an array stay implicit; a run of nulls before an element is stored, and charged.
    bool array(const Node& n) {
        const bool raw = n.elementType == BinaryType::Primitive;
        TypeInfo type = n.elementClass ? typeOf(arrayTypes_[n.elementClass - 1])
                                       : TypeInfo{n.elementType, raw ? n.primitive : PrimitiveType::Null, {}, {}};
        // Raw elements are all stored, so they are paid for at once. For other types the length
        // may be mostly nulls, where five bytes can claim a huge run, so only what is really
        // stored is charged, in the loop.
        if (!charge(sizeof(ArrayNode) + (raw ? std::uint64_t(n.size) * sizeof(Value) : 0))) return false;
        const auto first = std::uint32_t(graph_.values.size());
        const bool ok = at(n.at, [&] {
            std::uint32_t filled = 0, pending = 0;
            while (filled < n.size) {
                Value v;
                std::uint32_t nulls = 0;
                if (!next(raw ? n.primitive : PrimitiveType::Null, v, nulls)) return false;
                if (nulls) {
                    filled += nulls;
                    pending += nulls;
                    continue;
                }
                // An array of ten holding three nulls, a reference and six nulls stores four
                // values: the reference pays for itself and the three pending nulls. The last six
                // stay in `pending` and are dropped.
                if (!raw && !charge(std::uint64_t(pending + 1) * sizeof(Value))) return false;
                graph_.values.insert(graph_.values.end(), pending, Value{});
                pending = 0;
                graph_.values.push_back(v);
                ++filled;
            }
            return true;
        });
        if (!ok) return false;
        // Holds both the full length and the number of values stored, ten and four in that
        // example; the difference is the nulls at the end.
        graph_.arrays.push_back(
            {std::move(type), n.size, first, std::uint32_t(graph_.values.size() - first)});
        return true;
    }
};

}  // namespace

Result<Bytes> NrbfSerializer::serialize(const ObjectGraph& graph) {
    return nrbf::writeGraph(graph);
}

// The reader lives just for this call. The graph is moved out of it and has its own copies of the
// strings and class names.
Result<ObjectGraph> NrbfSerializer::deserialize(std::span<const std::uint8_t> bytes) {
    return Reader(bytes).run();
}

}  // namespace quorane
