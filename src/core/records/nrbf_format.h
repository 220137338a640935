#pragma once
// The record types of an MS-NRBF stream and the sizes of its primitives, shared by the object-graph
// serializer and the record decoder.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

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

// The bytes of a stream as its readers take them: little-endian integers, 7-bit length-prefixed strings,
// type codes and primitive values, each read checked against the end. The first error is kept, with the
// offset where it was found.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> in)
        : begin_(in.data()), p_(in.data()), end_(in.data() + in.size()) {}

protected:
    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::string error_;

    std::size_t size() const { return std::size_t(end_ - begin_); }
    std::size_t remaining() const { return std::size_t(end_ - p_); }
    std::uint32_t offset() const { return std::uint32_t(p_ - begin_); }

    // Keeps the first error, with where it was met; false (made in nrbf_index.cpp).
    bool fail(const std::string& what);
    bool truncated() { return fail("the stream ends too early"); }

    bool u8(std::uint8_t& v) {
        if (p_ == end_) [[unlikely]]
            return truncated();
        v = *p_++;
        return true;
    }
    template <class T>
    bool le(T& v) {
        if (remaining() < sizeof(T)) [[unlikely]]
            return truncated();
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p_, sizeof(T));
        } else {
            std::uint64_t x = 0;
            for (std::size_t i = 0; i < sizeof(T); ++i) x |= std::uint64_t(p_[i]) << (8 * i);
            v = T(x);
        }
        p_ += sizeof(T);
        return true;
    }
    bool i32(std::int32_t& v) { return le(v); }
    bool count(std::int32_t& v, const char* what) {
        if (!i32(v)) return false;
        if (v < 0) return fail(std::string("negative ") + what);
        return true;
    }
    bool skip(std::size_t n) {
        if (remaining() < n) return truncated();
        p_ += n;
        return true;
    }

    // A length-prefixed UTF-8 string: a 7-bit encoded length of at most five bytes, then the bytes.
    bool lps(std::string_view& out) {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t b = 0;
            if (!u8(b)) return false;
            if (shift == 28 && b > 0x07) return fail("string length out of range");
            length |= std::uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > remaining()) return truncated();
        out = {reinterpret_cast<const char*>(p_), length};
        p_ += length;
        return true;
    }

    bool primitiveType(platform::PrimitiveType& t) {
        std::uint8_t code = 0;
        if (!u8(code)) return false;
        t = platform::PrimitiveType(code);
        if (!validPrimitive(t)) return fail("invalid primitive type " + std::to_string(code));
        return true;
    }
    bool binaryType(platform::BinaryType& t) {
        std::uint8_t code = 0;
        if (!u8(code)) return false;
        if (code > 7) return fail("invalid member type " + std::to_string(code));
        t = platform::BinaryType(code);
        return true;
    }

    // A primitive value as platform::Value keeps its bits, except that a Single stays the bits of the float
    // and a Decimal's text goes to `decimal` (0 in `out`).
    bool primitiveBits(platform::PrimitiveType t, std::uint64_t& out, std::string_view& decimal) {
        using platform::PrimitiveType;
        switch (t) {
            case PrimitiveType::Boolean: {
                std::uint8_t b = 0;
                if (!u8(b)) return false;
                out = b != 0;
                return true;
            }
            case PrimitiveType::Byte: return integer<std::uint8_t>(out);
            case PrimitiveType::SByte: return integer<std::int8_t>(out);
            case PrimitiveType::Int16: return integer<std::int16_t>(out);
            case PrimitiveType::UInt16: return integer<std::uint16_t>(out);
            case PrimitiveType::Int32: return integer<std::int32_t>(out);
            case PrimitiveType::UInt32:
            case PrimitiveType::Single: return integer<std::uint32_t>(out);
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: return le(out);
            case PrimitiveType::Char: return utf8Char(out);
            case PrimitiveType::Decimal: out = 0; return lps(decimal);
            default: return fail("invalid primitive type");
        }
    }

private:
    // A little-endian integer, sign-extended when signed, zero-extended otherwise.
    template <class T>
    bool integer(std::uint64_t& out) {
        T v{};
        if (!le(v)) return false;
        if constexpr (std::is_signed_v<T>) out = std::uint64_t(std::int64_t(v));
        else out = v;
        return true;
    }

    bool utf8Char(std::uint64_t& out) {
        std::uint8_t b = 0;
        if (!u8(b)) return false;
        const int extra = b < 0x80                ? 0
                          : b >= 0xc0 && b < 0xe0 ? 1
                          : b >= 0xe0 && b < 0xf0 ? 2
                          : b >= 0xf0 && b < 0xf8 ? 3
                                                  : -1;
        if (extra < 0) return fail("invalid UTF-8 character");
        std::uint32_t cp = extra == 0 ? b : b & (0x3f >> extra);
        for (int i = 0; i < extra; ++i) {
            std::uint8_t c = 0;
            if (!u8(c)) return false;
            if ((c & 0xc0) != 0x80) return fail("invalid UTF-8 character");
            cp = cp << 6 | (c & 0x3f);
        }
        out = cp;
        return true;
    }
};

}  // namespace quorane::nrbf
