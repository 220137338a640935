/*
 * Edits UTF-8 text through byte offsets and keeps the caret on a character boundary. The functions
 * share no state: an edit goes in and a new one comes out. Offsets pass through clampCaret before
 * text is cut at them, and typed text passes through validUtf8 before insertText joins it, so a
 * cut does not split a character.
 */
#include "backends/desktop/text_input.h"

#include <algorithm>

namespace quorane::backend {
namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Only well-formed UTF-8 sequences pass.
std::string validUtf8(const std::string& s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length; 0 marks a byte that cannot start a character, such as a
        // stray continuation byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = continuation(s[i + k]);
        if (ok && c >= 0x20)
            out.append(s, i, len);
        else if (ok && (c == '\n' || c == '\t'))
            out += char(c);
        // A bad sequence is skipped by one byte, not by its claimed length, so what follows
        // survives: E2 then "a" drops E2 and keeps "a".
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace

std::size_t clampCaret(const std::string& text, std::size_t caret) {
    // This return also keeps text[caret] below inside the text. In a lone two-byte "é", offset 1
    // moves back to 0 and offset 5 to 2.
    if (caret >= text.size()) return text.size();
    while (caret > 0 && continuation(text[caret])) --caret;
    return caret;
}

std::size_t previousCharacter(const std::string& text, std::size_t caret) {
    caret = clampCaret(text, caret);
    if (caret == 0) return 0;
    --caret;
    while (caret > 0 && continuation(text[caret])) --caret;
    return caret;
}

std::size_t nextCharacter(const std::string& text, std::size_t caret) {
    caret = clampCaret(text, caret);
    if (caret >= text.size()) return text.size();
    ++caret;
    while (caret < text.size() && continuation(text[caret])) ++caret;
    return caret;
}

TextEdit insertText(const TextEdit& edit, const std::string& typed, bool multiline) {
    std::string add;
    for (char c : validUtf8(typed)) {
        if (c == '\r') continue;
        if (c == '\n' && !multiline) c = ' ';
        if (c == '\t') c = ' ';
        add += c;
    }
    TextEdit out;
    const std::size_t at = clampCaret(edit.text, edit.caret);
    out.text = edit.text.substr(0, at) + add + edit.text.substr(at);
    // add holds whole characters, so the sum is a boundary again.
    out.caret = at + add.size();
    return out;
}

TextEdit deleteBackward(const TextEdit& edit) {
    const std::size_t at = clampCaret(edit.text, edit.caret);
    // At the start of the text from equals at, so nothing is removed.
    const std::size_t from = previousCharacter(edit.text, at);
    return {edit.text.substr(0, from) + edit.text.substr(at), from};
}

TextEdit deleteForward(const TextEdit& edit) {
    const std::size_t at = clampCaret(edit.text, edit.caret);
    const std::size_t to = nextCharacter(edit.text, at);
    return {edit.text.substr(0, at) + edit.text.substr(to), at};
}

TextEdit replaceRange(const TextEdit& edit, std::size_t from, std::size_t to, const std::string& typed, bool multiline) {
    // Both ends are clamped against the uncut text, and min and max let a selection run backwards.
    const std::size_t a = clampCaret(edit.text, std::min(from, to)), b = clampCaret(edit.text, std::max(from, to));
    from = a;
    to = b;
    const TextEdit cut{edit.text.substr(0, from) + edit.text.substr(to), from};
    return typed.empty() ? cut : insertText(cut, typed, multiline);
}

namespace {

// Letters and digits: ASCII ones and every character beyond ASCII (accented letters, other scripts).
bool wordByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_';
}

}  // namespace

std::pair<std::size_t, std::size_t> wordAt(const std::string& text, std::size_t offset) {
    if (text.empty()) return {0, 0};
    std::size_t at = clampCaret(text, offset);
    // Past the last character, the run that ends the text is taken: in "ab, cd" offset 6 gives {4,
    // 6}, while offset 2, the comma, gives {2, 3}.
    if (at >= text.size()) at = previousCharacter(text, text.size());
    const bool word = wordByte(text[at]);
    const bool space = text[at] == ' ' || text[at] == '\n' || text[at] == '\t';
    auto same = [&](char c) {
        if (word) return wordByte(c);
        const bool s = c == ' ' || c == '\n' || c == '\t';
        return space ? s : !s && !wordByte(c);
    };
    std::size_t first = at, last = at;
    while (first > 0 && same(text[first - 1])) --first;
    while (last < text.size() && same(text[last])) ++last;
    return {first, last};  // whole characters: every byte of a character beyond ASCII counts as a letter
}

std::size_t lineStart(const std::string& text, std::size_t caret, bool multiline) {
    caret = clampCaret(text, caret);
    if (!multiline || caret == 0) return 0;
    // Searching from caret - 1 passes over a break right at the caret, which ends this line; the
    // test above keeps 0 - 1 from wrapping. In "ab\ncd" caret 2 gives 0 and caret 3 gives 3.
    const auto nl = text.rfind('\n', caret - 1);
    return nl == std::string::npos ? 0 : nl + 1;
}

std::size_t lineEnd(const std::string& text, std::size_t caret, bool multiline) {
    caret = clampCaret(text, caret);
    if (!multiline) return text.size();
    const auto nl = text.find('\n', caret);
    return nl == std::string::npos ? text.size() : nl;
}

std::size_t caretAfterChange(const std::string& newText, std::size_t wantedCaret) {
    return clampCaret(newText, wantedCaret);
}

}  // namespace quorane::backend
