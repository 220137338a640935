// JSON from outside the app within its bounds: deeper nesting or a larger text is refused before parsing.
#include <gtest/gtest.h>

#include "platform/bounded_json.h"

namespace quorane {
namespace {

TEST(BoundedJson, RefusesDeepOrLargeTextsBeforeParsing) {
    const platform::JsonBounds bounds{.maxBytes = 4096, .maxDepth = 8};
    const auto nested = [](int depth) {
        return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
    };
    struct Case {
        std::string text, says;  // empty: parsed
    };
    const std::vector<Case> cases = {
        {nested(8), ""},
        {nested(9), "nests too deeply"},
        {R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {"h": {}}}}}}}}})", "nests too deeply"},
        {R"(["[[[[[[[[[[ \" {{{{{{{{{{"])", ""},  // brackets inside a string are text
        {"[" + std::string(5000, ' ') + "]", "too large"},
        {"[1, 2", "not JSON"},
    };
    for (const Case& c : cases) {
        auto parsed = platform::parseBoundedJson(c.text, bounds);
        if (c.says.empty()) {
            EXPECT_TRUE(parsed) << c.text << ": " << parsed.error();
        } else {
            ASSERT_FALSE(parsed) << c.text;
            EXPECT_NE(parsed.error().find(c.says), std::string::npos) << c.text << ": " << parsed.error();
        }
    }
    EXPECT_EQ(platform::parseBoundedJson(R"(["[[[[[[[[[[ \" {{{{{{{{{{"])", bounds)->at(0), "[[[[[[[[[[ \" {{{{{{{{{{");
}

}  // namespace
}  // namespace quorane
