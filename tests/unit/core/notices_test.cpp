// What the notices card shows of a downloaded text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_script.h"
#include "core/notices.h"

namespace quorane {
namespace {

// Checks how a notices text is shortened for display and which downloaded bodies are accepted. The
// first test calls Recados::Shown on a table of texts; the second runs the app through a script
// with a faked HTTP answer and reads the card's text after start. Long inputs and expectations are
// built with repeat, which gives an empty string for a count of zero or less. Apart from the
// table, validUtf8 confirms that no cut left half a character.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Takes each character's length from the top bits of its first byte (110 means two bytes, 1110
// three, 11110 four) and then wants that many bytes less one of the form 10xxxxxx. A stray
// continuation byte gives length 0 and fails.
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test must come before the loop below, which reads s[i + k]. A ç cut after its
        // first byte has n = 2 with one byte left, and fails here.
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
        // True tells Shown that the text was shortened before it got there, so even a short one
        // ends in the ellipsis.
        bool cut;
        std::string shown;
    };
    // The limit of 4096 bytes does not count the ellipsis. 1024 times "paz " is exactly 4096
    // bytes, but the space before the ellipsis is dropped, leaving 4095. An "a" and 2047 ç also
    // make 4095, as one more ç would end at 4097.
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

// The notices file is taken up to its cap; a larger one is not downloaded on, and the card keeps the text of
// its set-up, as without a connection.
TEST(Notices, ABodyOverTheCapKeepsTheBuiltInText) {
    const std::string builtIn = "Que a paz do Senhor esteja com você hoje. Novidades do Quorane aparecem aqui.";
    struct Case {
        const char* what;
        std::size_t size;
        std::string shown;
    };
    // One byte decides between two outcomes: at the cap the body is accepted and then shortened
    // for the card, above it nothing of the body is shown.
    const Case cases[] = {
        {"a body at the cap", Recados::kMaxBodyBytes, repeat("a", int(Recados::kShownBytes)) + "\u2026"},
        {"one byte over", Recados::kMaxBodyBytes + 1, builtIn},
        {"a megabyte", 1u << 20, builtIn},
    };
    for (const Case& c : cases) {
        testing::DataFolder data;
        const std::string body = data.path() + "/avisos.txt";
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the app is run on it.
        std::ofstream(body, std::ios::binary) << std::string(c.size, 'a');
        const auto run = testing::runApp("env QUORANE_NOTICES_URL https://avisos.example/avisos.txt\n"
                                         "net online\n"
                                         "http https://avisos.example/avisos.txt 200 " + body + "\n"
                                         "start\nwait 4.1\n"
                                         "expect get Recado /text " + nlohmann::json(c.shown).dump() + "\n",
                                         data.path());
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.last();
    }
}

}  // namespace
}  // namespace quorane
