#include "core/search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace quorane {
namespace {

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

SearchFold::SearchFold(const platform::Culture& culture) {
    for (char32_t c = 1; c < kLimit; ++c) {
        folds_[c] = culture.foldForSearch(utf8(c));
        if (c < 0x80 && folds_[c].size() == 1 && static_cast<unsigned char>(folds_[c][0]) < 0x80)
            ascii_[c] = folds_[c][0];
        longest_ = std::max(longest_, folds_[c].size());
    }
    // Where ASCII folds as plain upper-casing, eight ASCII bytes at a time are folded at once.
    plainAscii_ = true;
    for (char32_t c = 1; c < 0x80; ++c) {
        const char upper = c >= 'a' && c <= 'z' ? char(c - 0x20) : char(c);
        if (ascii_[c] != upper) plainAscii_ = false;
    }
}

std::shared_ptr<const SearchFold> SearchFold::of(const platform::Culture& culture) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const SearchFold>> made;
    const std::string name = culture.name();
    std::lock_guard lock(mutex);
    auto& fold = made[name];
    if (!fold) fold = std::make_shared<SearchFold>(culture);
    return fold;
}

bool SearchFold::fold(const std::string& text, std::string& out) const {
    // Room for the longest fold of every byte: the text is written in place, then cut to its length.
    const std::size_t from = out.size();
    out.resize(from + text.size() * std::max<std::size_t>(longest_, 1));
    char* o = out.data() + from;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    const auto put = [&o](const std::string& f) {
        for (char ch : f) *o++ = ch;
    };
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    while (p < end) {
        if (plainAscii_ && end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & kHigh) == 0 && ((w - kOnes) & ~w & kHigh) == 0) {  // ASCII, and no zero byte
                // A byte from 'a' to 'z' loses 0x20: its high bit is set by adding 0x80 - 'a' and cleared
                // again by adding 0x80 - 'z' - 1 (no byte carries into the next: each is below 0x80).
                const std::uint64_t fromA = w + kOnes * (0x80 - 'a'), pastZ = w + kOnes * (0x80 - 'z' - 1);
                w -= ((fromA & ~pastZ) & kHigh) >> 2;
                std::memcpy(o, &w, 8);
                o += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            if (const char a = ascii_[b]) *o++ = a;
            else if (b == 0) return false;
            else put(folds_[b]);
            ++p;
            continue;
        }
        // Two-byte sequences cover U+0080..U+07FF; the table stops at U+024F.
        if ((b & 0xE0) != 0xC0 || end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
        const char32_t c = char32_t(b & 0x1F) << 6 | char32_t(p[1] & 0x3F);
        if (c < 0x80 || c >= kLimit) return false;
        put(folds_[c]);
        p += 2;
    }
    out.resize(std::size_t(o - out.data()));
    return true;
}

}  // namespace quorane
