// Record classes -> object graphs, in the shapes that the format's reference formatter gives these classes:
// each record a user class of the record library, a nested record a Class member, a list the generic list
// System.Collections.Generic.List`1 with `_items`, `_size` and `_version`.
#include <array>
#include <limits>

#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane {

// The record classes' library, the same in every file the app writes. Readers accept any library name.
const char* const kRecordLibrary = "Quorane.Records, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

namespace {

using platform::BinaryType;
using platform::ClassInfo;
using platform::ObjectGraph;
using platform::PrimitiveType;
using platform::TypeInfo;
using platform::Value;
using records::IsList;
using records::IsRecord;
using records::Schema;

constexpr const char* kCoreLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1";
constexpr std::int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999

// The assembly-qualified name of a list's element type, as in the generic list's class name.
template <class E>
std::string elementTypeName() {
    // Joined step by step: g++ 12 warns of a copy out of bounds in `std::string(a) + b` once inlined here.
    std::string name;
    const char* library = kCoreLibrary;
    if constexpr (std::is_same_v<E, OptString>) {
        name = "System.String";
    } else if constexpr (std::is_same_v<E, std::int32_t>) {
        name = "System.Int32";
    } else if constexpr (std::is_same_v<E, bool>) {
        name = "System.Boolean";
    } else {
        name = Schema<E>::name;
        library = kRecordLibrary;
    }
    name += ", ";
    name += library;
    return name;
}
template <class E>
std::string listClassName() {
    std::string name(kListPrefix);
    name += "[[";
    name += elementTypeName<E>();
    name += "]]";
    return name;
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

Result<platform::Bytes> encodeRecord(platform::Serializer& serializer, const AnyRecord& record) {
    auto graph = recordToGraph(record);
    if (!graph) return Error{graph.error()};
    return serializer.serialize(*graph);
}

Result<AnyRecord> decodeRecord(platform::Serializer&, std::span<const std::uint8_t> bytes) {
    return decodeRecord(bytes);
}

}  // namespace quorane
