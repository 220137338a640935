// A list's search folds its fields through a table of the Latin letters: whatever the text, the fold must be
// the culture's own (upper case, marks taken off), and a text the table does not cover goes to the culture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/common/icu_culture.h"
#include "core/search.h"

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

// Every letter of the table inside ASCII runs long enough to be folded eight bytes at a time, and texts
// of every kind the table does not cover.
std::vector<std::string> texts() {
    std::vector<std::string> t = {"",
                                  "Senhor, obrigado por este dia. Hoje li o salmo e pensei na minha família.",
                                  "ORAÇÃO pela Vovó e pelo João; Ñandú, straße, Œuvre, ĳssel, ŉ",
                                  "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 {|}~`@[\\]^_",
                                  "Ελληνικά και ρωσικά: Русский",  // another script
                                  "Jose\xCC\x81 com o acento à parte",  // a combining mark
                                  std::string("dois\0zeros", 10),
                                  "bytes \xC3 soltos \xFF e \x80 fim"};
    std::string all;
    for (char32_t c = 1; c < SearchFold::kLimit; ++c) all += "palavras " + utf8(c) + " e mais";
    t.push_back(all);
    return t;
}

TEST(SearchFold, FoldsAsTheCultureDoesInEveryCulture) {
    for (const char* name : {"pt-BR", "es-ES", "en-US", "tr-TR", "de-DE"}) {
        backend::IcuCulture culture(name);
        const auto fold = SearchFold::of(culture);
        std::size_t throughTable = 0;
        for (const std::string& text : texts()) {
            std::string out;
            if (!fold->fold(text, out)) continue;
            ++throughTable;
            EXPECT_EQ(out, culture.foldForSearch(text)) << name << ": " << text;
        }
        EXPECT_EQ(throughTable, 5u) << name;  // all but the other script, the mark, the zero and the bytes
    }
}

TEST(SearchFold, TextsTheTableDoesNotCoverAreFoldedByTheCulture) {
    backend::IcuCulture culture("pt-BR");
    const auto fold = SearchFold::of(culture);
    for (const std::string& text : {std::string("Русский"), std::string("Jose\xCC\x81"), std::string("a\xFF"),
                                    std::string("a\0b", 3)}) {
        std::string out;
        EXPECT_FALSE(fold->fold(text, out)) << text;
    }
    const SearchQuery query(culture, "jose");
    EXPECT_TRUE(query.matches("Jose\xCC\x81 Carlos"));  // an accent written apart still goes
    EXPECT_TRUE(query.matches("JOSÉ"));
    EXPECT_TRUE(SearchQuery(culture, "рус").matches("Русский e Jose"));  // another script, through the culture
}

}  // namespace
}  // namespace quorane
