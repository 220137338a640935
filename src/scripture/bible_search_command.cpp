// "quorane bible search": the verses of the Bible in use that hold every word of a text, one JSON line each.
#include <algorithm>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "scripture/bible_import.h"
#include "scripture/bible_search.h"
#include "scripture/book_names.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

// Its 2 is the exit status for a misused command, so that a caller can report and return in one
// statement.
int badSearch(std::ostream& err, const std::string& why) {
    err << "quorane bible search: " << why << "\n"
        << "usage: quorane bible search TEXT [--limit N]\n";
    return 2;
}

}  // namespace

// Answers 2 for bad arguments, 1 when there is no Bible or its index fails, and 0 otherwise, even
// with no verse found. The arguments are checked in full before the Bible is asked for.
int runBibleSearch(const std::vector<std::string>& args, Scripture& scripture, std::ostream& out, std::ostream& err,
                   const std::string& language) {
    std::string text;
    std::optional<int> limit;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--limit") {
            if (i + 1 == args.size()) return badSearch(err, "--limit needs a number of verses");
            // Stepping i here keeps the number from being read as a word of the text, and lets the
            // message below quote it.
            limit = parseDecimal(args[++i]);
            if (!limit || *limit < 1)
                return badSearch(err, "the limit must be a whole number of verses, 1 or more (not \"" + args[i] + "\")");
        } else if (args[i].starts_with("--")) {
            return badSearch(err, "unknown option " + args[i]);
        } else {
            // Words given as separate arguments are joined by one space: "in" and "the" make "in
            // the".
            text += (text.empty() ? "" : " ") + args[i];
        }
    }
    if (text.empty()) return badSearch(err, "no text to search for");
    const BibleText* bible = scripture.bible();
    if (!bible) {
        err << "quorane bible search: there is no Bible to search\n";
        return 1;
    }
    // The index lives for this one run, and no progress is passed.
    auto search = BibleSearch::build(*bible);
    if (!search) {
        err << "quorane bible search: " << search.error() << "\n";
        return 1;
    }
    const auto hits = search->find(text);
    if (hits.noWords()) return badSearch(err, "\"" + text + "\" holds no word to search for");
    std::vector<std::string> books = bible::bookNamesIn(language);
    // A list shorter than the Bible is replaced whole, so that one answer never mixes two lists of
    // names.
    if (books.size() < std::size_t(bible->bookCount())) books = scripture.books();
    // Hits come best first, so the limit drops the weakest.
    const std::size_t count = limit ? std::min<std::size_t>(hits.size(), *limit) : hits.size();
    for (std::size_t i = 0; i < count; ++i) {
        const VerseMatch m = search->match(hits, i);
        // Books count from 1; one beyond the names shows as its number.
        const std::string book = m.book >= 1 && std::size_t(m.book) <= books.size() ? books[m.book - 1]
                                                                                     : std::to_string(m.book);
        const nlohmann::ordered_json line = {{"ref", book + " " + std::to_string(m.chapter) + ":" + std::to_string(m.verse)},
                                     {"book", book},
                                     {"chapter", m.chapter},
                                     {"verse", m.verse},
                                     {"text", m.text}};
        // Without the replace handler, dump throws on text that is not valid UTF-8. The -1 keeps
        // each verse on one line.
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    }
    // Said on err, so that out holds nothing but JSON lines.
    if (hits.empty()) err << "quorane bible search: no verse holds \"" << text << "\"\n";
    return 0;
}

}  // namespace quorane
