// What the notices card shows of a downloaded text.
#include <gtest/gtest.h>

#include <string>

#include "core/notices.h"

namespace quorane {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(Notices, ALongTextIsCutAtACharacterWithAnEllipsis) {
    const std::string ellipsis = "\u2026";
    struct Case {
        const char* what;
        std::string text;
        bool cut;
        std::string shown;
    };
    const Case cases[] = {
        {"a short text as it is", "Que a paz do Senhor esteja com você.", false, "Que a paz do Senhor esteja com você."},
        {"a text of the size shown", repeat("a", 4096), false, repeat("a", 4096)},
        {"one byte more", repeat("a", 4097), false, repeat("a", 4096) + ellipsis},
        {"a megabyte", repeat("paz ", 262144), false, repeat("paz ", 1024).substr(0, 4095) + ellipsis},
        {"never inside a character", "a" + repeat("ç", 3000), false, "a" + repeat("ç", 2047) + ellipsis},
        {"at most 60 lines", repeat("linha\n", 100), false, repeat("linha\n", 59) + "linha" + ellipsis},
        {"a text already cut short", "Boa semana", true, "Boa semana" + ellipsis},
    };
    for (const Case& c : cases) {
        const std::string shown = Recados::Shown(c.text, c.cut);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_TRUE(validUtf8(shown)) << c.what;
    }
}

}  // namespace
}  // namespace quorane
