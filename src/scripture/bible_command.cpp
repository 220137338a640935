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

// Exit code 1 means the command was understood but could not be done; wrong usage gives 2.
// Returning the code lets callers write `return refused(...)`.
int refused(const std::string& why) {
    std::cerr << "quorane bible: refused: " << why << "\n";
    return 1;
}

// Shared end of import and install: prints the report and the place of the Bible, or the reason
// for the refusal. It takes the whole Result so that neither caller has to test it first.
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
    // The branches below test the number of arguments together with the verb, so "import" without
    // a path matches none of them and ends at the usage text. The same happens to "search" when
    // there are no resources to read.
    const std::string verb = args.empty() ? "" : args[0];
    if (verb == "search" && resources) {
        // Messages from Scripture go to the error stream, which keeps them out of the JSON lines
        // that the search writes to standard output.
        class ErrorLog final : public platform::Log {
        public:
            void line(const std::string& text) override { std::cerr << "quorane bible: " << text << "\n"; }
        } log;
        Scripture scripture(*resources, xml, log);
        const auto text = resources->text(scripture::kBiblePath);
        // Left empty when the resource has no Bible text; the search still runs and can report
        // that itself through its streams.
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
        // Written only after the conversion succeeded, so a refused input leaves an existing OUT
        // file as it was.
        if (auto done = bible::writeFileAtomically(files, args[2], converted->resource); !done)
            return refused(done.error());
        return 0;
    }
    if (verb == "catalog" && args.size() <= 2) {
        bible::Progress progress;
        // The configured repository is used unless the command line names one.
        auto modules = bible::fetchCatalog(repositories, args.size() == 2 ? args[1] : repository, progress);
        if (!modules) return refused(modules.error());
        // One Bible per line with tabs between the fields; the "?" keeps the language column
        // filled for scripts that split on them.
        for (const auto& m : *modules)
            std::cout << m.name << "\t" << (m.language.empty() ? "?" : m.language) << "\t" << m.description << "\n";
        return 0;
    }
    if (verb == "install" && (args.size() == 2 || args.size() == 3)) {
        // Tested before the download, so that nothing is fetched that could not be stored.
        if (userResourcesDir.empty()) return refused("no folder for the user's resources");
        // With two arguments args[1] is the module, with three it is the repository and the module
        // follows. args.back() is therefore the module in both forms.
        const std::string from = args.size() == 3 ? args[1] : repository;
        bible::Progress progress;
        return installed(
            bible::install(files, bible::downloadBible(repositories, from, args.back(), progress), userResourcesDir),
            userResourcesDir);
    }
    usage();
    return 2;
}

}  // namespace quorane
