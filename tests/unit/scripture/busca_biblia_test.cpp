// The search screen's entries: the matched words marked in the verse's rich text, and a verse that happens
// to hold a rich-text tag shown as written.
#include <gtest/gtest.h>

#include "scripture/busca_biblia.h"

namespace quorane {
namespace {

TEST(BuscaBiblia, MarksTheMatchedWordsInTheVersesText) {
    struct Case {
        VerseMatch match;
        const char* marked;
    };
    const Case cases[] = {
        {{1, 1, 1, "Deus é amor.", {{0, 4}, {8, 12}}}, "<b><color=#C00>Deus</color></b> é <b><color=#C00>amor</color></b>."},
        {{1, 1, 1, "amor", {{0, 4}}}, "<b><color=#C00>amor</color></b>"},
        {{1, 1, 1, "sem marcas", {}}, "sem marcas"},
        // A tag the text runs know stays text; any other angle bracket needs nothing.
        {{1, 1, 1, "a <b>luz</b> <3", {{5, 8}}}, "a <<b></b>b><b><color=#C00>luz</color></b><<b></b>/b> <3"},
        // A span past the text, or over one before it, is left out.
        {{1, 1, 1, "luz", {{0, 3}, {1, 2}, {2, 9}}}, "<b><color=#C00>luz</color></b>"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuscaBiblia::marcado(c.match, "#C00"), c.marked) << c.match.text;
}

}  // namespace
}  // namespace quorane
