/*
 * Holds the low-level pieces of the zip format: checksums, little-endian numbers, and conversion
 * between Unix seconds and DOS date and time fields, which goes through day counts.
 */
#include "backends/web/zip_format.h"

#include <array>

namespace quorane::backend::zip {
namespace {

// The reflected polynomial 0xEDB88320, a byte at a time.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Entry 128 shows the steps: seven shifts bring it to 1, and the eighth leaves 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}();

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day comes last; January and February belong to
    // the year before. For 1970-01-01 that gives year 1969, day 306 of it, and a final result of
    // 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

}  // namespace

// Start with 0 and pass each result back in for the next piece: the inversion on entry undoes the
// one on return, so pieces add up to the checksum of the whole.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    crc = ~crc;
    for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, as a high byte shifted by 24 would not fit a signed int.
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t get64(const std::uint8_t* p) { return std::uint64_t(get32(p)) | (std::uint64_t(get32(p + 4)) << 32); }

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

DosTime dosTime(std::int64_t seconds) {
    std::int64_t y = 1980;
    unsigned m = 1, d = 1;
    std::int64_t rest = 0;
    if (seconds > 0) {
        std::int64_t days = seconds / 86400;
        rest = seconds % 86400;
        civilFromDays(days, y, m, d);
    }
    // The year has seven bits, 1980 to 2107; a time outside becomes midnight on 1980-01-01.
    if (y < 1980 || y > 2107) return {0, static_cast<std::uint16_t>((1 << 5) | 1)};
    DosTime t;
    t.date = static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
    // Seconds are stored halved, so 13:45:31 packs as 13, 45 and 15 and reads back as 13:45:30.
    t.time = static_cast<std::uint16_t>(((rest / 3600) << 11) | (((rest / 60) % 60) << 5) | ((rest % 60) / 2));
    return t;
}

std::int64_t secondsOfDos(std::uint16_t date, std::uint16_t time) {
    const unsigned m = (date >> 5) & 15, d = date & 31;
    // A zero month or day, as in an empty date field, names no date and gives 0.
    if (m < 1 || m > 12 || d < 1) return 0;
    const std::int64_t days = daysFromCivil(1980 + (date >> 9), m, d);
    return days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
}

}  // namespace quorane::backend::zip
