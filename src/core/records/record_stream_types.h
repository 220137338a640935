#pragma once
// How the record classes are typed in a stream, in the shapes that the format's reference formatter gives
// them: each record a user class of the record library, a nested record a Class member, a list the generic
// list System.Collections.Generic.List`1 with `_items`, `_size` and `_version`. Shared by the object graph
// of a record and the encoder that writes its bytes straight.
#include <string>
#include <string_view>
#include <type_traits>

#include "core/records/record_file.h"
#include "core/records/record_schema.h"
#include "platform/serializer.h"

namespace quorane::records {

using platform::BinaryType;
using platform::ClassInfo;
using platform::ObjectGraph;
using platform::PrimitiveType;
using platform::TypeInfo;
using platform::Value;

inline constexpr const char* kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1";
inline constexpr std::int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999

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

// The error about one field that the format cannot hold ("data: too many elements"), made out of line: it
// is rare, and the writers' per-class code stays small.
std::string fieldError(const char* field, const char* what);

}  // namespace quorane::records
