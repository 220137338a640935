// The "bible" command line: import, convert, catalog, install, search.
#include <iostream>

#include <nlohmann/json.hpp>

#include "scripture/bible_import.h"
#include "scripture/bible_install.h"
#include "scripture/bible_search.h"
#include "scripture/bible_sources.h"
#include "scripture/book_names.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

void usage() {
    std::cerr << "usage:\n"
                 "  quorane bible import PATH                      install a Bible for this user: Zefania XML, OSIS,\n"
                 "                                                 USFX or USFM, a zip of them, or a USFM folder\n"
                 "  quorane bible convert IN OUT                   convert a Bible into the resource text/bible.xml\n"
                 "  quorane bible catalog [REPOSITORY-URL]         list the Bibles of a module repository\n"
                 "  quorane bible install [REPOSITORY-URL] MODULE  install a Bible from a module repository\n"
                 "  quorane bible search TEXT [--limit N]          the verses of the Bible in use that hold every word\n"
                 "                                                 of TEXT (a phrase in double quotes), best first,\n"
                 "                                                 one JSON line each\n";
}

int refused(const std::string& why) {
    std::cerr << "quorane bible: refused: " << why << "\n";
    return 1;
}

int badSearch(std::ostream& err, const std::string& why) {
    err << "quorane bible search: " << why << "\n"
        << "usage: quorane bible search TEXT [--limit N]\n";
    return 2;
}

int installed(const Result<bible::Converted>& done, const std::string& userResourcesDir) {
    if (!done) return refused(done.error());
    for (const std::string& line : done->report) std::cout << line << "\n";
    std::cout << "Installed " << userResourcesDir << "/" << scripture::kBiblePath
              << "; the app reads it instead of the built-in Bible from its next start.\n";
    return 0;
}

}  // namespace

int runBibleCommand(const std::vector<std::string>& args, platform::Files& files, platform::Archives& archives,
                    const platform::XmlParser& xml, platform::ModuleRepositories* repositories, const std::string& userResourcesDir,
                    const std::string& repository, const platform::Resources* resources) {
    const std::string verb = args.empty() ? "" : args[0];
    if (verb == "search" && resources) {
        class ErrorLog final : public platform::Log {
        public:
            void line(const std::string& text) override { std::cerr << "quorane bible: " << text << "\n"; }
        } log;
        Scripture scripture(*resources, xml, log);
        const auto text = resources->text(scripture::kBiblePath);
        const std::string language = text ? bible::resourceInfo(*text).language : std::string();
        return runBibleSearch({args.begin() + 1, args.end()}, scripture, std::cout, std::cerr, language);
    }
    if (verb == "import" && args.size() == 2) {
        if (userResourcesDir.empty()) return refused("no folder for the user's resources");
        return installed(bible::install(files, bible::readPath(files, archives, xml, args[1]), userResourcesDir), userResourcesDir);
    }
    if (verb == "convert" && args.size() == 3) {
        auto converted = bible::convert(bible::readPath(files, archives, xml, args[1]));
        if (!converted) return refused(converted.error());
        for (const std::string& line : converted->report) std::cout << line << "\n";
        if (auto done = bible::writeFileAtomically(files, args[2], converted->resource); !done)
            return refused(done.error());
        return 0;
    }
    if (verb == "catalog" && args.size() <= 2) {
        bible::Progress progress;
        auto modules = bible::fetchCatalog(repositories, args.size() == 2 ? args[1] : repository, progress);
        if (!modules) return refused(modules.error());
        for (const auto& m : *modules)
            std::cout << m.name << "\t" << (m.language.empty() ? "?" : m.language) << "\t" << m.description << "\n";
        return 0;
    }
    if (verb == "install" && (args.size() == 2 || args.size() == 3)) {
        if (userResourcesDir.empty()) return refused("no folder for the user's resources");
        const std::string from = args.size() == 3 ? args[1] : repository;
        bible::Progress progress;
        return installed(
            bible::install(files, bible::downloadBible(repositories, from, args.back(), progress), userResourcesDir),
            userResourcesDir);
    }
    usage();
    return 2;
}

int runBibleSearch(const std::vector<std::string>& args, Scripture& scripture, std::ostream& out, std::ostream& err,
                   const std::string& language) {
    std::string text;
    std::optional<int> limit;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--limit") {
            if (i + 1 == args.size()) return badSearch(err, "--limit needs a number of verses");
            limit = parseDecimal(args[++i]);
            if (!limit || *limit < 1)
                return badSearch(err, "the limit must be a whole number of verses, 1 or more (not \"" + args[i] + "\")");
        } else if (args[i].starts_with("--")) {
            return badSearch(err, "unknown option " + args[i]);
        } else {
            text += (text.empty() ? "" : " ") + args[i];
        }
    }
    if (text.empty()) return badSearch(err, "no text to search for");
    const BibleText* bible = scripture.bible();
    if (!bible) {
        err << "quorane bible search: there is no Bible to search\n";
        return 1;
    }
    auto search = BibleSearch::build(*bible);
    if (!search) {
        err << "quorane bible search: " << search.error() << "\n";
        return 1;
    }
    const auto hits = search->find(text);
    if (hits.noWords()) return badSearch(err, "\"" + text + "\" holds no word to search for");
    std::vector<std::string> books = bible::bookNamesIn(language);
    if (books.size() < std::size_t(bible->bookCount())) books = scripture.books();
    const std::size_t count = limit ? std::min<std::size_t>(hits.size(), *limit) : hits.size();
    for (std::size_t i = 0; i < count; ++i) {
        const VerseMatch m = search->match(hits, i);
        const std::string book = m.book >= 1 && std::size_t(m.book) <= books.size() ? books[m.book - 1]
                                                                                     : std::to_string(m.book);
        const nlohmann::ordered_json line = {{"ref", book + " " + std::to_string(m.chapter) + ":" + std::to_string(m.verse)},
                                     {"book", book},
                                     {"chapter", m.chapter},
                                     {"verse", m.verse},
                                     {"text", m.text}};
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    }
    if (hits.empty()) err << "quorane bible search: no verse holds \"" << text << "\"\n";
    return 0;
}

}  // namespace quorane
