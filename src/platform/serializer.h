#pragma once
// The binary object serializer: an object graph in and out of an MS-NRBF stream (the published binary
// format for object graphs that the record files use).
//
// The graph is flat: strings, objects and arrays sit in three tables, and values refer to them by index, so
// that shared objects, forward references and even cycles in a stream are plain data. The member values of
// every object and the elements of every array lie in one pool (`values`), each object or array owning a
// contiguous run of it. Class metadata is kept once per class record and shared by the objects that reuse it.
#include <cstdint>
#include <span>
#include <string>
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

// A member value or array element: null, a primitive, or a string, object or array of the graph.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, String, Object, Array };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive
    // Primitive: the value's bits. Booleans 0/1; signed integers sign-extended; unsigned ones and Char
    // (a code point) zero-extended; Single and Double as the bits of the double; DateTime as stored;
    // TimeSpan the ticks; Decimal the index of its text in `strings`.
    // String, Object, Array: the index in `strings`, `objects`, `arrays`.
    std::uint64_t bits = 0;

    static Value primitiveBits(PrimitiveType type, std::uint64_t bits) { return {Kind::Primitive, type, bits}; }
    static Value boolean(bool b) { return primitiveBits(PrimitiveType::Boolean, b ? 1 : 0); }
    static Value int32(std::int32_t v) { return primitiveBits(PrimitiveType::Int32, std::uint64_t(std::int64_t(v))); }
    static Value int64(std::int64_t v) { return primitiveBits(PrimitiveType::Int64, std::uint64_t(v)); }
    static Value timeSpan(std::int64_t ticks) { return primitiveBits(PrimitiveType::TimeSpan, std::uint64_t(ticks)); }
    static Value dateTime(std::uint64_t raw) { return primitiveBits(PrimitiveType::DateTime, raw); }
    static Value ref(Kind kind, std::uint32_t index) { return {kind, PrimitiveType::Null, index}; }

    bool isNull() const { return kind == Kind::Null; }
    bool isRef() const { return kind == Kind::String || kind == Kind::Object || kind == Kind::Array; }
    std::uint32_t index() const { return std::uint32_t(bits); }
    std::int64_t asSigned() const { return std::int64_t(bits); }
    friend bool operator==(const Value&, const Value&) = default;
};

struct ObjectNode {
    std::uint32_t classIndex = 0;  // into ObjectGraph::classes
    std::uint32_t first = 0;       // its member values: values[first, first + count), in member order
    std::uint32_t count = 0;
};

struct ArrayNode {
    TypeInfo elementType;
    std::uint32_t length = 0;  // the array's length
    std::uint32_t first = 0;   // its first `count` elements: values[first, first + count); the rest are null
    std::uint32_t count = 0;
};

struct ObjectGraph {
    std::vector<ClassInfo> classes;
    std::vector<std::string> strings;  // UTF-8 as stored
    std::vector<ObjectNode> objects;
    std::vector<ArrayNode> arrays;
    std::vector<Value> values;
    Value root;  // an Object

    std::uint32_t addClass(ClassInfo info) {
        classes.push_back(std::move(info));
        return std::uint32_t(classes.size() - 1);
    }
    Value addString(std::string text) {
        strings.push_back(std::move(text));
        return Value::ref(Value::Kind::String, std::uint32_t(strings.size() - 1));
    }
    Value addObject(std::uint32_t classIndex, std::span<const Value> members) {
        objects.push_back({classIndex, std::uint32_t(values.size()), std::uint32_t(members.size())});
        values.insert(values.end(), members.begin(), members.end());
        return Value::ref(Value::Kind::Object, std::uint32_t(objects.size() - 1));
    }
    Value addArray(TypeInfo elementType, std::uint32_t length, std::span<const Value> elements) {
        arrays.push_back(
            {std::move(elementType), length, std::uint32_t(values.size()), std::uint32_t(elements.size())});
        values.insert(values.end(), elements.begin(), elements.end());
        return Value::ref(Value::Kind::Array, std::uint32_t(arrays.size() - 1));
    }

    // What a value refers to, when it is one of that kind; null otherwise.
    const std::string* string(Value v) const {
        return v.kind == Value::Kind::String && v.index() < strings.size() ? &strings[v.index()] : nullptr;
    }
    std::string* string(Value v) {
        return v.kind == Value::Kind::String && v.index() < strings.size() ? &strings[v.index()] : nullptr;
    }
    const ObjectNode* object(Value v) const {
        return v.kind == Value::Kind::Object && v.index() < objects.size() ? &objects[v.index()] : nullptr;
    }
    const ArrayNode* array(Value v) const {
        return v.kind == Value::Kind::Array && v.index() < arrays.size() ? &arrays[v.index()] : nullptr;
    }
    std::span<const Value> members(const ObjectNode& o) const { return {values.data() + o.first, o.count}; }
    std::span<const Value> elements(const ArrayNode& a) const { return {values.data() + a.first, a.count}; }
    Value element(const ArrayNode& a, std::uint32_t i) const { return i < a.count ? values[a.first + i] : Value{}; }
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
