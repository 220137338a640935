#pragma once
// The binary object serializer: an object graph in and out of an MS-NRBF stream (the binary format of
// .NET object graphs that the record files use).
//
// The graph is a flat list of nodes (strings, objects, arrays) that values refer to by index, so that
// shared objects, forward references and even cycles in a stream are plain data. Class metadata is kept
// once per class and shared by every object of that class, as in the stream itself.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::platform {

// The primitive types of the format, with their codes in the stream.
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,  // kept as its text
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,  // signed 100-nanosecond ticks
    DateTime = 13,  // ticks in the low 62 bits, kind in the top two
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// How a class member (or the elements of an array) is typed in the class metadata.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

struct TypeInfo {
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    std::string library;                            // Class: the name of the class's library
    friend bool operator==(const TypeInfo&, const TypeInfo&) = default;
};

struct ClassInfo {
    std::string name;
    std::string library;  // empty for a system class (one of the runtime's own library)
    std::vector<std::string> memberNames;
    // One per member; empty when the stream gave no member types (every member value is then a
    // self-describing record).
    std::vector<TypeInfo> memberTypes;
};

// A member value or array element: null, a primitive, or a node of the graph.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Node };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive; Decimal values are a Node holding the text
    // Primitive: the value's bits. Booleans 0/1; signed integers sign-extended; unsigned ones and Char
    // (a code point) zero-extended; Single and Double as the bits of the double; DateTime as stored;
    // TimeSpan the ticks. Node: the node's index.
    std::uint64_t bits = 0;

    static Value null() { return {}; }
    static Value node(std::uint32_t index) { return {Kind::Node, PrimitiveType::Null, index}; }
    static Value primitiveBits(PrimitiveType type, std::uint64_t bits) { return {Kind::Primitive, type, bits}; }
    static Value boolean(bool b) { return primitiveBits(PrimitiveType::Boolean, b ? 1 : 0); }
    static Value int32(std::int32_t v) { return primitiveBits(PrimitiveType::Int32, std::uint64_t(std::int64_t(v))); }
    static Value int64(std::int64_t v) { return primitiveBits(PrimitiveType::Int64, std::uint64_t(v)); }
    static Value timeSpan(std::int64_t ticks) { return primitiveBits(PrimitiveType::TimeSpan, std::uint64_t(ticks)); }
    static Value dateTime(std::uint64_t raw) { return primitiveBits(PrimitiveType::DateTime, raw); }

    bool isNull() const { return kind == Kind::Null; }
    bool isNode() const { return kind == Kind::Node; }
    std::uint32_t index() const { return std::uint32_t(bits); }
    std::int64_t asSigned() const { return std::int64_t(bits); }
    friend bool operator==(const Value&, const Value&) = default;
};

struct StringNode {
    std::string text;  // UTF-8 as stored
};

struct ObjectNode {
    std::uint32_t classIndex = 0;  // into ObjectGraph::classes
    std::vector<Value> members;    // one per member name of the class, in its order
};

struct ArrayNode {
    TypeInfo elementType;
    std::uint32_t length = 0;     // the array's length
    std::vector<Value> elements;  // at most `length`; the elements past its end are null (or zero)
    Value at(std::uint32_t i) const { return i < elements.size() ? elements[i] : Value{}; }
};

using Node = std::variant<StringNode, ObjectNode, ArrayNode>;

struct ObjectGraph {
    std::vector<ClassInfo> classes;
    std::vector<Node> nodes;
    Value root;  // a Node value that refers to an ObjectNode

    std::uint32_t addClass(ClassInfo info) {
        classes.push_back(std::move(info));
        return std::uint32_t(classes.size() - 1);
    }
    Value addString(std::string text) {
        nodes.emplace_back(StringNode{std::move(text)});
        return Value::node(std::uint32_t(nodes.size() - 1));
    }
    Value addObject(std::uint32_t classIndex, std::vector<Value> members) {
        nodes.emplace_back(ObjectNode{classIndex, std::move(members)});
        return Value::node(std::uint32_t(nodes.size() - 1));
    }
    Value addArray(TypeInfo elementType, std::uint32_t length, std::vector<Value> elements) {
        nodes.emplace_back(ArrayNode{std::move(elementType), length, std::move(elements)});
        return Value::node(std::uint32_t(nodes.size() - 1));
    }

    // The node a value refers to, when it is one of that kind; null otherwise.
    template <class N>
    const N* get(Value v) const {
        if (!v.isNode() || v.index() >= nodes.size()) return nullptr;
        return std::get_if<N>(&nodes[v.index()]);
    }
    template <class N>
    N* get(Value v) {
        if (!v.isNode() || v.index() >= nodes.size()) return nullptr;
        return std::get_if<N>(&nodes[v.index()]);
    }
};

class Serializer {
public:
    virtual ~Serializer() = default;
    // One stream whose root object is `graph.root`.
    virtual Result<Bytes> serialize(const ObjectGraph& graph) = 0;
    // Any well-formed stream; an error (never a crash) for anything else.
    virtual Result<ObjectGraph> deserialize(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace quorane::platform
