#pragma once
// The pieces of the zip format that the page's reader and writer share: the records' signatures, numbers
// in little-endian order, the CRC-32 every entry carries, and the MS-DOS date and time of its headers.
#include <cstdint>
#include <span>
#include <string>

namespace quorane::backend::zip {

inline constexpr std::uint32_t kLocalHeader = 0x04034b50;       // "PK\3\4"
inline constexpr std::uint32_t kCentralHeader = 0x02014b50;     // "PK\1\2"
inline constexpr std::uint32_t kEndOfDirectory = 0x06054b50;    // "PK\5\6"
inline constexpr std::uint32_t kZip64End = 0x06064b50;          // "PK\6\6"
inline constexpr std::uint32_t kZip64Locator = 0x07064b50;      // "PK\6\7"
inline constexpr std::uint32_t kDataDescriptor = 0x08074b50;    // "PK\7\8"
inline constexpr std::uint16_t kExtraZip64 = 0x0001;
inline constexpr std::uint16_t kExtraTime = 0x5455;             // "UT": the time in seconds since 1970
inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;
inline constexpr std::uint16_t kFlagEncrypted = 1u << 0;
inline constexpr std::uint16_t kFlagDescriptor = 1u << 3;        // sizes and CRC follow the data
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndSize = 22;

// The CRC-32 of `bytes` continued from `crc` (0 to start).
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

std::uint16_t get16(const std::uint8_t* p);
std::uint32_t get32(const std::uint8_t* p);
std::uint64_t get64(const std::uint8_t* p);
void put16(std::string& out, std::uint32_t value);
void put32(std::string& out, std::uint32_t value);

// A time (seconds since 1970-01-01 UTC) as the MS-DOS date and time of a zip header, read as UTC; before
// 1980 or unknown (0), the first day of 1980.
struct DosTime {
    std::uint16_t time = 0, date = 0;
};
DosTime dosTime(std::int64_t seconds);
std::int64_t secondsOfDos(std::uint16_t date, std::uint16_t time);

}  // namespace quorane::backend::zip
