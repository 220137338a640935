#pragma once
// Measuring and cutting UTF-8 texts as the devices' text fields count them: in UTF-16 code units (a letter
// outside the basic plane counts two). A stray byte counts as one unit of one byte, as a replacement
// character would.
#include <cstddef>
#include <string>

namespace quorane {

// Number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(const std::string& text);
// The text cut after `units` UTF-16 code units (never inside a character), followed by `suffix`, when it
// holds `units` or more code units; otherwise the text unchanged.
std::string shortenUtf16(const std::string& text, std::size_t units, const std::string& suffix);
// Bytes of the UTF-8 character that starts a text: 0 for an empty text, 1 for a stray or cut-off byte.
std::size_t firstCharacterBytes(const std::string& text);

}  // namespace quorane
