#pragma once
// Editing the text of an input field: UTF-8 aware caret moves, insertion and deletion. The window loop turns
// keys and typed text into these and hands every result to Player::changeInput.
#include <cstddef>
#include <string>
#include <utility>

namespace quorane::backend {

struct TextEdit {
    std::string text;
    std::size_t caret = 0;  // byte offset, always at a character boundary
};

// The caret moved to the nearest character boundary at or before `caret`, within the text.
std::size_t clampCaret(const std::string& text, std::size_t caret);
std::size_t previousCharacter(const std::string& text, std::size_t caret);
std::size_t nextCharacter(const std::string& text, std::size_t caret);

// `typed` inserted at the caret; in a single-line field line breaks become spaces. Invalid UTF-8 is dropped.
TextEdit insertText(const TextEdit& edit, const std::string& typed, bool multiline);
// The character before the caret removed (Backspace) or the one after it (Delete).
TextEdit deleteBackward(const TextEdit& edit);
TextEdit deleteForward(const TextEdit& edit);

// The selection between two offsets replaced by `typed` (empty: deleted), the caret after it.
TextEdit replaceRange(const TextEdit& edit, std::size_t from, std::size_t to, const std::string& typed, bool multiline);

// The word around an offset (letters and digits of any script, or one run of other characters), as byte
// offsets [first, second); what a double click selects.
std::pair<std::size_t, std::size_t> wordAt(const std::string& text, std::size_t offset);

// Home and End: the start and end of the caret's line in a multi-line field, of the whole text otherwise.
std::size_t lineStart(const std::string& text, std::size_t caret, bool multiline);
std::size_t lineEnd(const std::string& text, std::size_t caret, bool multiline);

// After the field's text was set (a character limit may have cut it), where the caret lands.
std::size_t caretAfterChange(const std::string& newText, std::size_t wantedCaret);

}  // namespace quorane::backend
