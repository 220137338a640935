#pragma once
// Editing the text of an input field: UTF-8 aware caret moves, insertion and deletion. The window loop turns
// keys and typed text into these and hands every result to Player::changeInput.
#include <cstddef>
#include <string>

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

// After the field's text was set (a character limit may have cut it), where the caret lands.
std::size_t caretAfterChange(const std::string& newText, std::size_t wantedCaret);

}  // namespace quorane::backend
