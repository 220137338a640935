/*
 * Walks UTF-8 by lead bytes alone, adding up the UTF-16 units of each character, to measure a text
 * or find where to cut it. Only firstCharacterBytes also checks the continuation bytes.
 */
#include "core/text.h"

#include <algorithm>

namespace quorane {
namespace {

// Byte length of the UTF-8 sequence that starts with `lead`, and the UTF-16 code units of its character.
void sequenceOf(unsigned char lead, std::size_t& bytes, std::size_t& units) {
    // Four-byte sequences need a surrogate pair, hence two units; "é" has two bytes but one unit.
    units = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        bytes = 4;
        units = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        bytes = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        bytes = 2;
    } else {
        bytes = 1;
    }
}

}  // namespace

std::size_t utf16Length(const std::string& text) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t bytes = 0, units = 0;
        sequenceOf(static_cast<unsigned char>(text[at]), bytes, units);
        // A sequence cut off at the end carries `at` past the size, which simply ends the loop.
        at += bytes;
        total += units;
    }
    return total;
}

std::string shortenUtf16(const std::string& text, std::size_t units, const std::string& suffix) {
    // A text of exactly `units` gets the suffix too: "abc" with 3 and "..." gives "abc...".
    if (utf16Length(text) < units) return text;
    std::size_t at = 0, counted = 0;
    while (at < text.size()) {
        std::size_t bytes = 0, u = 0;
        sequenceOf(static_cast<unsigned char>(text[at]), bytes, u);
        if (counted + u > units) break;  // a character whose two units straddle the cut stays out whole
        counted += u;
        at = std::min(text.size(), at + bytes);
    }
    return text.substr(0, at) + suffix;
}

std::size_t firstCharacterBytes(const std::string& text) {
    if (text.empty()) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t n = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n > text.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace quorane
