// Record classes <-> object graphs, in the shapes that .NET's binary formatter gives these classes: each
// record a user class of the record library, a nested record a Class member, a list the generic list
// System.Collections.Generic.List`1 with `_items`, `_size` and `_version`.
#include <array>
#include <limits>
#include <unordered_map>

#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane {

// The record classes' library, the same in every file the app writes. Readers accept any library name.
const char* const kRecordLibrary = "Quorane.Records, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

namespace {

using platform::ArrayNode;
using platform::BinaryType;
using platform::ClassInfo;
using platform::ObjectGraph;
using platform::ObjectNode;
using platform::PrimitiveType;
using platform::TypeInfo;
using platform::Value;
using records::IsList;
using records::IsRecord;
using records::Schema;

constexpr const char* kCoreLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1";
constexpr std::int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
constexpr std::uint64_t kTicksMask = 0x3fffffffffffffffull;

// The assembly-qualified name of a list's element type, as in the generic list's class name.
template <class E>
std::string elementTypeName() {
    if constexpr (std::is_same_v<E, OptString>)
        return std::string("System.String, ") + kCoreLibrary;
    else if constexpr (std::is_same_v<E, std::int32_t>)
        return std::string("System.Int32, ") + kCoreLibrary;
    else if constexpr (std::is_same_v<E, bool>)
        return std::string("System.Boolean, ") + kCoreLibrary;
    else
        return std::string(Schema<E>::name) + ", " + kRecordLibrary;
}
template <class E>
std::string listClassName() {
    return std::string(kListPrefix) + "[[" + elementTypeName<E>() + "]]";
}

// How an element of a list of E is typed in its array.
template <class E>
TypeInfo elementType() {
    if constexpr (std::is_same_v<E, OptString>)
        return {BinaryType::String, PrimitiveType::Null, {}, {}};
    else if constexpr (std::is_same_v<E, std::int32_t>)
        return {BinaryType::Primitive, PrimitiveType::Int32, {}, {}};
    else if constexpr (std::is_same_v<E, bool>)
        return {BinaryType::Primitive, PrimitiveType::Boolean, {}, {}};
    else
        return {BinaryType::Class, PrimitiveType::Null, Schema<E>::name, kRecordLibrary};
}
// How the `_items` member of a list of E is typed.
template <class E>
TypeInfo itemsType() {
    if constexpr (std::is_same_v<E, OptString>)
        return {BinaryType::StringArray, PrimitiveType::Null, {}, {}};
    else if constexpr (std::is_same_v<E, std::int32_t>)
        return {BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, {}};
    else if constexpr (std::is_same_v<E, bool>)
        return {BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, {}};
    else
        return {BinaryType::Class, PrimitiveType::Null, std::string(Schema<E>::name) + "[]", kRecordLibrary};
}
// How a record field of type M is typed.
template <class M>
TypeInfo memberType() {
    if constexpr (std::is_same_v<M, std::int32_t>)
        return {BinaryType::Primitive, PrimitiveType::Int32, {}, {}};
    else if constexpr (std::is_same_v<M, bool>)
        return {BinaryType::Primitive, PrimitiveType::Boolean, {}, {}};
    else if constexpr (std::is_same_v<M, DateTime>)
        return {BinaryType::Primitive, PrimitiveType::DateTime, {}, {}};
    else if constexpr (std::is_same_v<M, TimeSpan>)
        return {BinaryType::Primitive, PrimitiveType::TimeSpan, {}, {}};
    else if constexpr (std::is_same_v<M, OptString>)
        return {BinaryType::String, PrimitiveType::Null, {}, {}};
    else if constexpr (IsList<M>::value)
        return {BinaryType::SystemClass, PrimitiveType::Null, listClassName<typename IsList<M>::Element>(), {}};
    else
        return {BinaryType::Class, PrimitiveType::Null, Schema<M>::name, kRecordLibrary};
}

// ---------------------------------------------------------------------------------------------------------

class Builder {
public:
    ObjectGraph graph;
    std::string error;

    template <class T>
    Value record(const T& r) {
        const std::uint32_t cls = recordClass<T>();
        std::array<Value, std::tuple_size_v<decltype(Schema<T>::fields)>> members;
        std::size_t k = 0;
        records::forEachField<T>([&](const auto& f) { members[k++] = value(r.*f.member, f.name); });
        return graph.addObject(cls, members);
    }

private:
    // The classes made so far, by the address of their name: a graph holds only a few.
    std::vector<std::pair<const void*, std::uint32_t>> classes_;

    std::uint32_t* knownClass(const void* key) {
        for (auto& [k, index] : classes_)
            if (k == key) return &index;
        return nullptr;
    }

    template <class T>
    std::uint32_t recordClass() {
        if (std::uint32_t* known = knownClass(Schema<T>::name)) return *known;
        std::vector<std::string> names;
        std::vector<TypeInfo> types;
        records::forEachField<T>([&](const auto& f) {
            names.emplace_back(f.name);
            types.push_back(memberType<typename std::decay_t<decltype(f)>::Type>());
        });
        const std::uint32_t index =
            graph.addClass({Schema<T>::name, kRecordLibrary, std::move(names), std::move(types)});
        classes_.emplace_back(Schema<T>::name, index);
        return index;
    }

    template <class E>
    std::uint32_t listClass() {
        static const char key = 0;  // one per element type
        if (std::uint32_t* known = knownClass(&key)) return *known;
        const std::uint32_t index =
            graph.addClass({listClassName<E>(),
                            {},
                            {"_items", "_size", "_version"},
                            {itemsType<E>(), memberType<std::int32_t>(), memberType<std::int32_t>()}});
        classes_.emplace_back(&key, index);
        return index;
    }

    Value dateTime(const DateTime& d, const char* name) {
        if (d.ticks < 0 || d.ticks > kMaxTicks || std::uint8_t(d.kind) > 2) {
            if (error.empty()) error = std::string(name) + ": a date-time out of the range of the format";
            return Value::dateTime(0);
        }
        return Value::dateTime(std::uint64_t(d.ticks) | std::uint64_t(d.kind) << 62);
    }

    template <class M>
    Value value(const M& m, const char* name) {
        if constexpr (std::is_same_v<M, std::int32_t>)
            return Value::int32(m);
        else if constexpr (std::is_same_v<M, bool>)
            return Value::boolean(m);
        else if constexpr (std::is_same_v<M, DateTime>)
            return dateTime(m, name);
        else if constexpr (std::is_same_v<M, TimeSpan>)
            return Value::timeSpan(m.ticks);
        else if constexpr (std::is_same_v<M, OptString>)
            return m ? graph.addString(*m) : Value{};
        else if constexpr (IsList<M>::value)
            return m ? list(*m, name) : Value{};
        else
            return record(m);
    }

    template <class E>
    Value list(const std::vector<E>& items, const char* name) {
        if (items.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) {
            if (error.empty()) error = std::string(name) + ": too many elements";
            return Value{};
        }
        const std::uint32_t cls = listClass<E>();
        if constexpr (IsRecord<E>::value) {
            // The bulk of a graph: room for all the elements' members and strings at once.
            constexpr std::size_t fields = std::tuple_size_v<decltype(Schema<E>::fields)>;
            std::size_t strings = 0;
            records::forEachField<E>(
                [&](const auto& f) { strings += std::is_same_v<typename std::decay_t<decltype(f)>::Type, OptString>; });
            graph.objects.reserve(graph.objects.size() + items.size() + 1);
            graph.values.reserve(graph.values.size() + items.size() * (fields + 1) + 3);
            graph.strings.reserve(graph.strings.size() + items.size() * strings);
        }
        std::vector<Value> elements;
        elements.reserve(items.size());
        for (const E& e : items) {
            if constexpr (std::is_same_v<E, bool>)
                elements.push_back(Value::boolean(e));
            else
                elements.push_back(value(e, name));
        }
        const auto n = std::int32_t(items.size());
        const Value array = graph.addArray(elementType<E>(), std::uint32_t(n), elements);
        // `_version` counts the changes of a list; a list built by adding its elements one by one has
        // made as many changes as it has elements.
        const Value members[] = {array, Value::int32(n), Value::int32(n)};
        return graph.addObject(cls, members);
    }
};

// ---------------------------------------------------------------------------------------------------------

class Decoder {
public:
    explicit Decoder(ObjectGraph& g) : g_(g), maps_(g.classes.size()), refs_(g.strings.size(), 0) {
        // Strings referred to once are moved out of the graph; shared ones are copied.
        for (const Value& v : g.values)
            if (v.kind == Value::Kind::String && v.index() < refs_.size() && refs_[v.index()] < 2) ++refs_[v.index()];
    }

    std::string error;

    template <class T>
    bool record(Value v, T& out) {
        const ObjectNode* o = g_.object(v);
        if (!o) return fail(std::string("not an object where a ") + Schema<T>::name + " belongs");
        const ClassInfo& c = g_.classes[o->classIndex];
        if (c.name != Schema<T>::name) return fail("a " + c.name + " where a " + Schema<T>::name + " belongs");
        if (o->count != c.memberNames.size())
            return fail("an object of " + c.name + " with the wrong number of members");
        const std::vector<int>* map = memberMap<T>(o->classIndex);
        if (!map) return false;
        const std::span<const Value> members = g_.members(*o);
        std::size_t k = 0;
        return records::allFields<T>([&](const auto& f) {
            const Value member = members[std::size_t((*map)[k++])];
            return context(value(member, out.*f.member), f.name);
        });
    }

private:
    ObjectGraph& g_;
    std::vector<std::vector<int>> maps_;  // per class: the member index of each field
    std::vector<std::uint8_t> refs_;      // per string: how often it is referred to (0, 1, 2 = more)

    bool fail(std::string what) {
        error = std::move(what);
        return false;
    }
    // Prefixes an error with where it happened; costs nothing on success.
    bool context(bool ok, const char* where) {
        if (!ok) error = std::string(where) + ": " + error;
        return ok;
    }
    bool elementContext(bool ok, std::uint32_t i) {
        if (!ok) error = "element " + std::to_string(i) + ": " + error;
        return ok;
    }

    // Fields are found by member name, whatever the order the stream gives them in.
    template <class T>
    const std::vector<int>* memberMap(std::uint32_t classIndex) {
        std::vector<int>& map = maps_[classIndex];
        if (!map.empty()) return &map;
        const ClassInfo& c = g_.classes[classIndex];
        bool ok = true;
        records::forEachField<T>([&](const auto& f) {
            if (!ok) return;
            int found = -1;
            for (std::size_t i = 0; i < c.memberNames.size() && found < 0; ++i)
                if (c.memberNames[i] == f.name) found = int(i);
            if (found < 0) ok = fail("class " + c.name + " lacks the member " + f.name);
            map.push_back(found);
        });
        if (!ok) {
            map.clear();
            return nullptr;
        }
        return &map;
    }

    bool int32(Value v, std::int32_t& out) {
        if (v.kind != Value::Kind::Primitive) return fail("not a number");
        std::int64_t x;
        switch (v.primitive) {
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
            case PrimitiveType::Int32:
            case PrimitiveType::Int64:
                x = v.asSigned();
                break;
            case PrimitiveType::UInt32:
            case PrimitiveType::UInt64:
                if (v.bits > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                    return fail("a number out of range");
                x = std::int64_t(v.bits);
                break;
            default:
                return fail("not an integer");
        }
        if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
            return fail("a number out of range");
        out = std::int32_t(x);
        return true;
    }

    bool boolean(Value v, bool& out) {
        if (v.kind != Value::Kind::Primitive || v.primitive != PrimitiveType::Boolean) return fail("not a bool");
        out = v.bits != 0;
        return true;
    }

    bool string(Value v, OptString& out) {
        if (v.isNull()) {
            out.reset();
            return true;
        }
        std::string* s = g_.string(v);
        if (!s) return fail("not a string");
        if (refs_[v.index()] == 1)
            out = std::move(*s);
        else
            out = *s;
        return true;
    }

    template <class M>
    bool value(Value v, M& out) {
        if constexpr (std::is_same_v<M, std::int32_t>) {
            return int32(v, out);
        } else if constexpr (std::is_same_v<M, bool>) {
            return boolean(v, out);
        } else if constexpr (std::is_same_v<M, DateTime>) {
            if (v.kind != Value::Kind::Primitive || v.primitive != PrimitiveType::DateTime)
                return fail("not a date-time");
            const auto ticks = std::int64_t(v.bits & kTicksMask);
            if (ticks > kMaxTicks) return fail("a date-time out of range");
            const unsigned kind = unsigned(v.bits >> 62);  // 3: local, in the ambiguous hour of a DST change
            out = DateTime{ticks, kind == 0   ? DateTimeKind::Unspecified
                                  : kind == 1 ? DateTimeKind::Utc
                                              : DateTimeKind::Local};
            return true;
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            if (v.kind != Value::Kind::Primitive || v.primitive != PrimitiveType::TimeSpan)
                return fail("not a time span");
            out = TimeSpan{v.asSigned()};
            return true;
        } else if constexpr (std::is_same_v<M, OptString>) {
            return string(v, out);
        } else if constexpr (IsList<M>::value) {
            return list(v, out);
        } else {
            // A nested record that is null holds nothing to keep; it reads as a fresh record.
            if (v.isNull()) {
                out = M{};
                return true;
            }
            return record(v, out);
        }
    }

    template <class E>
    bool list(Value v, OptList<E>& out) {
        if (v.isNull()) {
            out.reset();
            return true;
        }
        const ObjectNode* o = g_.object(v);
        if (!o) return fail("not a list");
        const ClassInfo& c = g_.classes[o->classIndex];
        // A system class for most producers; a user class of the core library for some.
        if (c.name.compare(0, kListPrefix.size(), kListPrefix) != 0)
            return fail("a " + c.name + " where a list belongs");
        if (o->count != c.memberNames.size()) return fail("a list with the wrong number of members");
        int itemsAt = -1, sizeAt = -1;
        for (std::size_t i = 0; i < c.memberNames.size(); ++i) {
            if (c.memberNames[i] == "_items" && itemsAt < 0) itemsAt = int(i);
            if (c.memberNames[i] == "_size" && sizeAt < 0) sizeAt = int(i);
        }
        if (itemsAt < 0 || sizeAt < 0) return fail("a list without _items or _size");
        std::int32_t size;
        const std::span<const Value> members = g_.members(*o);
        if (!context(int32(members[std::size_t(sizeAt)], size), "_size")) return false;
        if (size < 0) return fail("a list of negative size");
        const Value itemsValue = members[std::size_t(itemsAt)];
        std::vector<E> items;
        if (itemsValue.isNull()) {
            if (size != 0) return fail("a list without its array");
            out = std::move(items);
            return true;
        }
        const ArrayNode* a = g_.array(itemsValue);
        if (!a) return fail("a list whose _items is not an array");
        if (std::uint32_t(size) > a->length) return fail("a list larger than its array");
        // Only the first `_size` slots are the list's; the rest is spare capacity and is not looked at.
        items.reserve(std::size_t(size));
        for (std::uint32_t i = 0; i < std::uint32_t(size); ++i) {
            const Value e = g_.element(*a, i);
            if constexpr (IsRecord<E>::value) {
                if (e.isNull()) continue;  // a null entry holds nothing; the others are kept
                E r;
                if (!elementContext(record(e, r), i)) return false;
                items.push_back(std::move(r));
            } else {
                E x{};
                if constexpr (std::is_same_v<E, OptString>) {
                    if (!elementContext(string(e, x), i)) return false;
                } else {
                    if (!elementContext(value(e, x), i)) return false;
                }
                items.push_back(std::move(x));
            }
        }
        out = std::move(items);
        return true;
    }
};

}  // namespace

std::string recordClassName(const AnyRecord& record) {
    return std::visit([](const auto& r) { return std::string(Schema<std::decay_t<decltype(r)>>::name); }, record);
}

Result<ObjectGraph> recordToGraph(const AnyRecord& record) {
    Builder b;
    b.graph.root = std::visit([&](const auto& r) { return b.record(r); }, record);
    if (!b.error.empty()) return Error{b.error};
    return std::move(b.graph);
}

Result<AnyRecord> recordFromGraph(ObjectGraph&& graph) {
    const ObjectNode* root = graph.object(graph.root);
    if (!root || root->classIndex >= graph.classes.size()) return Error{"the root is not an object"};
    const std::string name = graph.classes[root->classIndex].name;
    Decoder d(graph);
    std::optional<AnyRecord> result;
    const bool known = records::withRootClass(name, [&]<class T>(T*) {
        T r;
        if (d.record(graph.root, r)) result = std::move(r);
    });
    if (!known) return Error{"the root object is a " + name + ", which is no record class of this app"};
    if (!result) return Error{name + ": " + d.error};
    return std::move(*result);
}

Result<platform::Bytes> encodeRecord(platform::Serializer& serializer, const AnyRecord& record) {
    auto graph = recordToGraph(record);
    if (!graph) return Error{graph.error()};
    return serializer.serialize(*graph);
}

Result<AnyRecord> decodeRecord(platform::Serializer& serializer, std::span<const std::uint8_t> bytes) {
    auto graph = serializer.deserialize(bytes);
    if (!graph) return Error{graph.error()};
    return recordFromGraph(std::move(*graph));
}

}  // namespace quorane
