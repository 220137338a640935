#include "backends/desktop/text_input.h"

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
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = continuation(s[i + k]);
        if (ok && c >= 0x20)
            out.append(s, i, len);
        else if (ok && (c == '\n' || c == '\t'))
            out += char(c);
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace

std::size_t clampCaret(const std::string& text, std::size_t caret) {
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
    out.caret = at + add.size();
    return out;
}

TextEdit deleteBackward(const TextEdit& edit) {
    const std::size_t at = clampCaret(edit.text, edit.caret);
    const std::size_t from = previousCharacter(edit.text, at);
    return {edit.text.substr(0, from) + edit.text.substr(at), from};
}

TextEdit deleteForward(const TextEdit& edit) {
    const std::size_t at = clampCaret(edit.text, edit.caret);
    const std::size_t to = nextCharacter(edit.text, at);
    return {edit.text.substr(0, at) + edit.text.substr(to), at};
}

std::size_t caretAfterChange(const std::string& newText, std::size_t wantedCaret) {
    return clampCaret(newText, wantedCaret);
}

}  // namespace quorane::backend
