/*
 * Walks UTF-8 text word by word and folds each word to plain lower-case letters, so that spellings
 * differing in case or in the accents it knows come out the same. Each next() skips gaps while
 * counting double quotes, notes where the word starts and ends in the source, and builds its
 * folded form. ASCII bytes go through a small table; other characters are decoded, sorted into
 * kinds and folded by script. The position carries over between calls, so a quote that ends one
 * word is counted by the call for the next.
 */
#include "scripture/word_reader.h"

#include <cstdint>

namespace quorane {

namespace {

// Lies above the last code point, 0x10FFFF, so no decoded character can equal it.
constexpr char32_t kStray = 0xFFFFFFFF;

// The code point that starts at `i`, moving `i` past it; a stray byte (a broken, cut-off or overlong
// sequence) is kStray and one byte long.
char32_t decode(std::string_view s, std::size_t& i) {
    // The caller must make sure that `i` is inside the text.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    std::size_t n;
    char32_t cp;
    // `n` is the number of bytes that follow the lead byte, and `cp` starts with the lead's own
    // bits. For "é" (C3 A9) that is 3, and the next step gives 3 * 64 + 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) {
        n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3, cp = c & 0x07;
    } else {
        ++i;
        return kStray;
    }
    if (i + n >= s.size()) {
        ++i;
        return kStray;
    }
    for (std::size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is given up, so a good character right after it is still read: C3
            // followed by "a" gives a stray and then "a".
            ++i;
            return kStray;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point that needs n following bytes; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong. Surrogates are refused too.
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kStray;
    }
    i += n + 1;
    return cp;
}

// The reverse of decode(); it does no range check and expects a valid code point.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// U+00C0..U+00FF as their plain letters; "" for the two signs among them.
constexpr const char* kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // C0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // F0
};

// U+0100..U+017F as their plain letters.
constexpr const char* kLatinA[128] = {
    "a",  "a",  "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",  // 0100
    "d",  "d",  "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",  // 0110
    "g",  "g",  "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",  // 0120
    "i",  "i",  "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",  // 0130
    "l",  "l",  "l", "n", "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",  // 0140
    "o",  "o",  "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",  // 0150
    "s",  "s",  "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",  // 0160
    "u",  "u",  "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",  // 0170
};

// Gap and Quote both end a word, but quotes are counted. Letter includes digits. Mark is a
// combining accent, which stays inside the word but adds nothing to its folded form.
enum class Kind : std::uint8_t { Gap, Quote, Letter, Mark };

bool isQuote(char32_t c) {
    // Only double quotes count; an apostrophe, straight or curly, is a gap, so "d'água" reads as
    // two words.
    return c == '"' || c == 0xAB || c == 0xBB || (c >= 0x201C && c <= 0x201F);
}

// Whatever is not listed here counts as a letter, so scripts without folding rules still form
// words.
bool isGap(char32_t c) {
    if (c < 0x80) return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    if (c < 0xC0) return c != 0xAA && c != 0xB5 && c != 0xBA;
    if (c == 0xD7 || c == 0xF7) return true;
    if (c == 0x037E || c == 0x0387 || c == 0x0375) return true;  // Greek punctuation
    // The stretch left out, with superscripts and letterlike signs, stays on the letter side.
    if (c >= 0x2000 && c <= 0x2BFF) return !(c >= 0x2070 && c <= 0x214F);  // punctuation, signs, arrows, shapes
    if (c >= 0x2E00 && c <= 0x2E7F) return true;
    if (c >= 0x3000 && c <= 0x303F) return true;
    if (c >= 0xFE30 && c <= 0xFE4F) return true;
    if (c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF)) return true;
    if (c >= 0xFF00 && c <= 0xFF0F) return true;
    if ((c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) return true;
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;  // pictographs
    // Strays must be gaps: as letters they would reach appendUtf8(), which cannot encode them.
    return c == kStray;
}

Kind kindOf(char32_t c) {
    // Quotes are tested first because isGap() holds for them as well, and combining accents next
    // because it would leave them as letters.
    if (isQuote(c)) return Kind::Quote;
    if (c >= 0x0300 && c <= 0x036F) return Kind::Mark;
    return isGap(c) ? Kind::Gap : Kind::Letter;
}

// A Greek letter without its tonos or dialytika, in lower case.
char32_t foldGreek(char32_t c) {
    switch (c) {
        case 0x0386: case 0x03AC: return 0x03B1;
        case 0x0388: case 0x03AD: return 0x03B5;
        case 0x0389: case 0x03AE: return 0x03B7;
        case 0x038A: case 0x03AF: case 0x0390: case 0x03AA: case 0x03CA: return 0x03B9;
        case 0x038C: case 0x03CC: return 0x03BF;
        case 0x038E: case 0x03CD: case 0x03B0: case 0x03AB: case 0x03CB: return 0x03C5;
        case 0x038F: case 0x03CE: return 0x03C9;
        case 0x03C2: return 0x03C3;  // final sigma
        default: break;
    }
    // Plain capitals sit 0x20 below their small letters. Capital sigma lands on 0x03C3, which
    // final sigma also folds to, so both match the ordinary one.
    if (c >= 0x0391 && c <= 0x03A9) return c + 0x20;
    return c;
}

char32_t foldCyrillic(char32_t c) {
    // Has to come before the shift below, which would turn Ё (0x0401) into ё (0x0451) and leave it
    // apart from е.
    if (c == 0x0400 || c == 0x0401 || c == 0x0450 || c == 0x0451) return 0x0435;  // Ѐ Ё ѐ ё: е
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    return c;
}

// Expects a character that kindOf() calls a letter. One character may add several, as "ß" adds
// "ss", so positions in the folded word do not match those in the source.
void appendFolded(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    } else if (c < 0xC0) {
        // isGap() lets only three characters of this range through, so the last branch can be
        // nothing but the micro sign.
        if (c == 0xAA) out += 'a';
        else if (c == 0xBA) out += 'o';
        else appendUtf8(out, 0x03BC);  // the micro sign: mu
    } else if (c < 0x100) {
        out += kLatin1[c - 0xC0];
    } else if (c < 0x180) {
        out += kLatinA[c - 0x100];
    } else if (c >= 0x0218 && c <= 0x021B) {
        // The Romanian s and t with a comma below, folded like their cedilla forms in kLatinA.
        out += c < 0x021A ? 's' : 't';
    } else if (c >= 0x0370 && c <= 0x03FF) {
        appendUtf8(out, foldGreek(c));
    } else if (c >= 0x0400 && c <= 0x045F) {
        appendUtf8(out, foldCyrillic(c));
    } else {
        // Other scripts pass through unchanged, capitals included.
        appendUtf8(out, c);
    }
}

// ASCII at a glance: each byte's folded letter, '"' for the quote, 0 for a gap.
struct AsciiTable {
    // Starts as all zeros, so any character not set below is a gap.
    char folded[128] = {};
    constexpr AsciiTable() {
        for (int c = '0'; c <= '9'; ++c) folded[c] = char(c);
        for (int c = 'a'; c <= 'z'; ++c) folded[c] = char(c);
        for (int c = 'A'; c <= 'Z'; ++c) folded[c] = char(c + 32);
        folded[int('"')] = '"';
    }
};
constexpr AsciiTable kAscii;

}  // namespace

// On false the folded word is empty, and the quote count holds the quotes found after the last
// word.
bool WordReader::next() {
    folded_.clear();
    quotes_ = 0;
    // Up to the word's first letter.
    while (at_ < text_.size()) {
        if (const auto b = static_cast<unsigned char>(text_[at_]); b < 0x80) {
            const char f = kAscii.folded[b];
            if (f == '"') ++quotes_;
            else if (f) break;
            ++at_;
            continue;
        }
        std::size_t after = at_;
        const char32_t c = decode(text_, after);
        const Kind k = kindOf(c);
        // Stops without moving `at_`, so the second loop reads this letter again and folds it.
        if (k == Kind::Letter) break;
        if (k == Kind::Quote) ++quotes_;
        at_ = after;  // a mark with no letter before it is a gap
    }
    if (at_ >= text_.size()) return false;
    begin_ = at_;
    while (at_ < text_.size()) {
        if (const auto b = static_cast<unsigned char>(text_[at_]); b < 0x80) {
            const char f = kAscii.folded[b];
            // The quote is left unread here for the next call to count.
            if (!f || f == '"') break;
            folded_ += f;
            ++at_;
            continue;
        }
        std::size_t after = at_;
        const char32_t c = decode(text_, after);
        const Kind k = kindOf(c);
        // An "e" followed by a separate acute accent folds to "e", and the accent still falls
        // within the word's end.
        if (k == Kind::Letter) appendFolded(folded_, c);
        else if (k != Kind::Mark) break;
        at_ = after;
    }
    end_ = at_;
    return true;
}

std::string WordReader::fold(std::string_view text) {
    std::string out;
    WordReader words(text);
    while (words.next()) {
        // Words are joined by one space whatever stood between them: "Água, Viva!" gives "agua
        // viva", and text without words gives an empty string.
        if (!out.empty()) out += ' ';
        out += words.folded();
    }
    return out;
}

}  // namespace quorane
