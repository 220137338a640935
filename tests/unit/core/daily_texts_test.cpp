// The hub's daily texts on small fixture resources (an overlay over the built-in ones).
#include <gtest/gtest.h>

#include "app_script.h"

namespace quorane {
namespace {

using namespace quorane::testing;

TEST(DailyTexts, TheHubPicksTheDaysEntries) {
    const std::string fixtures = QUORANE_TEST_DATA "/scripture/basic";
    struct Case {
        const char* now;
        const char* checks;
    } cases[] = {
        // 1 January uses the second entry (index 1) of each list; an entry's text is all the text inside it.
        {"2025-01-01T08:00:00", R"(expect hub /idDia 1
expect hub /Livro 2
expect hub /Capitulo 2
expect hub /Verse 1
expect hub /VersiculoDia "Por que se amotinam as nações?\n\n<b><size=22>Salmos 2:1</size></b>"
expect hub /bilhete "Ore sem cessar."
)"},
        // 31 December of a leap year uses the 367th.
        {"2024-12-31T08:00:00", R"(expect hub /idDia 366
expect hub /VersiculoDia "E a terra era sem forma e vazia.\n\n<b><size=22>Gênesis 1:2</size></b>"
expect hub /bilhete "Último conselho do ano bissexto."
)"},
        // A chapter written "05" looks up chapter 5 and keeps "05" in the reference.
        {"2025-02-14T08:00:00", R"(expect hub /Livro 5
expect hub /Capitulo 5
expect hub /VersiculoDia "Pelo qual temos entrada pela fé a esta graça.\n\n<b><size=22>Romanos 05:2</size></b>"
)"},
        // A book named twice in the list resolves to its first position.
        {"2025-07-19T08:00:00", R"(expect hub /idDia 200
expect hub /Livro 2
expect hub /VersiculoDia "Bem-aventurado o homem.\n\n<b><size=22>Salmos 1:1</size></b>"
expect hub /books ["Gênesis","Salmos","João","Salmos","Romanos"]
)"},
    };
    for (const Case& c : cases) {
        DataFolder data;
        AppRun r = runApp(std::string("now ") + c.now + "\nstart\n" + c.checks, data.path(), {fixtures});
        EXPECT_EQ(r.status, 0) << c.now << ": " << r.last();
    }
}

TEST(DailyTexts, NothingFoundNeverStopsTheApp) {
    // Entry 367 does not exist in the fixture lists: fallback texts, log lines, and Home still opens.
    DataFolder data;
    AppRun r = runApp(R"(now 2025-01-01T08:00:00
start
expect hub /idDia 1
wait 3.6
expect scene /scene "Home"
)",
                      data.path(), {QUORANE_TEST_DATA "/scripture/broken"});
    EXPECT_EQ(r.status, 0) << r.last();
}

}  // namespace
}  // namespace quorane
