// The Android bridge's answers and the contact address.
#include <gtest/gtest.h>

#include "core/notices.h"
#include "core/plugin.h"

namespace quorane {
namespace {

// The date comes from today and the time from the text; the 15:30:12 of today must not show in any
// answer. One-digit hours and minutes are accepted, while 24 hours, 60 minutes, a minus sign or
// missing seconds give no value.
TEST(Plugin, TimeAnswersFollowTheHmsPattern) {
    const DateTime today = DateTime::local(2025, 3, 10, 15, 30, 12);
    struct Case {
        const char* text;
        const char* expected;  // null: not a time
    } cases[] = {
        {"7:5:00", "2025-03-10T07:05:00.0000000"},  {"23:59:00", "2025-03-10T23:59:00.0000000"},
        {"0:0:00", "2025-03-10T00:00:00.0000000"},  {"07:05:00", "2025-03-10T07:05:00.0000000"},
        {"24:00:00", nullptr},                      {"7:60:00", nullptr},
        {"7:5", nullptr},                           {"a:b:00", nullptr},
        {"-1:5:00", nullptr},
    };
    for (const Case& c : cases) {
        auto t = Plugin::parseTime(c.text, today);
        if (!c.expected) {
            EXPECT_FALSE(t.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(t->iso(), c.expected);
        EXPECT_EQ(t->kind, DateTimeKind::Local);
    }
}

TEST(Email, EscapesLikeTheMailAppExpects) {
    // Escaping works on UTF-8 bytes with lower-case hex digits: "ç" is the two bytes c3 a7 and
    // becomes %c3%a7. A space becomes %20, not a plus, and a real plus becomes %2b.
    EXPECT_EQ(Email::MyEscapeURL("Fale conosco"), "Fale%20conosco");
    EXPECT_EQ(Email::MyEscapeURL("\n"), "%0a");
    EXPECT_EQ(Email::MyEscapeURL("Oração"), "Ora%c3%a7%c3%a3o");
    EXPECT_EQ(Email::MyEscapeURL("a+b"), "a%2bb");
    EXPECT_EQ(Email::MyEscapeURL("-._~*()"), "-._~*()");
    EXPECT_EQ(Email::MyEscapeURL("&;:<>=?'/!#%$,{}|^[]@\"\\`"),
              "%26%3b%3a%3c%3e%3d%3f%27%2f%21%23%25%24%2c%7b%7d%7c%5e%5b%5d%40%22%5c%60");
}

}  // namespace
}  // namespace quorane
