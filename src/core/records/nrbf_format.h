#pragma once
// The record types of an MS-NRBF stream and the sizes of its primitives, shared by the object-graph
// serializer and the record decoder.
#include <cstdint>

#include "platform/serializer.h"

namespace quorane::nrbf {

enum RecordType : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

// Bytes a primitive takes at least in the stream (Char and Decimal are of variable length); 0 for codes
// that are no primitive value (Null, String, unknown codes).
inline int minPrimitiveSize(platform::PrimitiveType t) {
    using platform::PrimitiveType;
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
        case PrimitiveType::Char:
        case PrimitiveType::Decimal:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

inline bool validPrimitive(platform::PrimitiveType t) {
    return minPrimitiveSize(t) > 0;
}

// What a reader may hold for one stream, in bytes: a fixed allowance plus a multiple of the input. Well-formed
// record files need a small fraction of it; a stream that claims more is refused.
inline std::uint64_t memoryBudget(std::uint64_t inputSize) {
    return (std::uint64_t(1) << 20) + inputSize * 32;
}

}  // namespace quorane::nrbf
