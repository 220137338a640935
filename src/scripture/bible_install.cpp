/*
 * Turns what a module repository offers into a list of Bibles, and one downloaded module into an
 * ImportedBible. Both steps refuse a null repository service and pass its errors on to the caller.
 * Module names go through validModuleName() in both, before a name is listed or a download starts.
 * The download ends as an ImportedBible in memory; checking and writing it are left to the caller.
 */
#include "scripture/bible_install.h"

#include <algorithm>
#include <cctype>

namespace quorane::bible {
namespace {

constexpr const char* kNoRepositories = "this device reaches no module repository";

// The module project's main repository (over HTTPS).
constexpr const char* kMainRepository = "https://www.crosswire.org/ftpmirror/pub/sword/raw";

// A description as one line of at most 200 bytes.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (s.size() > 200) s = s.substr(0, 200);
    return s;
}

}  // namespace

// A setting that is present but empty counts as unset, so it gives the main repository too.
std::string defaultRepository(const std::optional<std::string>& configured) {
    return configured && !configured->empty() ? *configured : kMainRepository;
}

// The ranges are compared as ASCII, whatever the locale. Dots and slashes fail, so "a/b" and ".."
// are refused.
bool validModuleName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

Result<std::vector<ModuleInfo>> fetchCatalog(platform::ModuleRepositories* repositories, const std::string& repository,
                                             Progress& progress) {
    if (!repositories) return Error{kNoRepositories};
    auto offered = repositories->catalog(repository, progress);
    if (!offered) return Error{offered.error()};
    std::vector<ModuleInfo> out;
    for (const platform::RepositoryModule& m : *offered) {
        // Entries that are not Bibles, or whose name fails the test, are dropped without a
        // message, unless that leaves the list empty.
        if (!m.bible || !validModuleName(m.name)) continue;
        out.push_back({m.name, languageCode(m.language), oneLine(m.description)});
    }
    if (out.empty()) return Error{"the repository " + repository + " offers no Bible"};
    sortLanguageFirst(out, "");
    return out;
}

Result<ImportedBible> downloadBible(platform::ModuleRepositories* repositories, const std::string& repository,
                                    const std::string& name, Progress& progress) {
    if (!validModuleName(name)) return Error{"not a module name: " + name};
    if (!repositories) return Error{kNoRepositories};
    // One verse more than any Bible holds lets the conversion see a module that claims too many.
    auto got = repositories->download(repository, name, static_cast<std::size_t>(kMaxVersePlaces) + 1, progress);
    if (!got) return Error{got.error()};
    std::vector<PlainVerse> verses;
    verses.reserve(got->verses.size());
    // Moves the book and text out of the download; `got->module` stays intact and is read below.
    for (platform::ModuleVerse& v : got->verses)
        verses.push_back({std::move(v.book), v.chapter, v.verse, std::move(v.text)});
    // Blank text counts as none: a module whose verses hold just spaces, tabs and line breaks is
    // refused before conversion.
    const bool anyText = std::any_of(verses.begin(), verses.end(), [](const PlainVerse& v) {
        return v.text.find_first_not_of(" \t\r\n") != std::string::npos;
    });
    if (!anyText) return Error{"the download of " + name + " holds no readable text: it is damaged"};
    auto bible = fromVerses(verses);
    if (!bible) return Error{name + ": " + bible.error()};
    const std::string title = oneLine(got->module.description);
    bible->format = "module " + name;
    bible->title = title.empty() ? name : title;
    bible->language = languageCode(got->module.language);
    bible->license = oneLine(got->module.license);
    bible->about = plainConfText(got->module.about);
    bible->source = "módulo " + name + " do repositório " + repository;
    return bible;
}

void sortLanguageFirst(std::vector<ModuleInfo>& modules, const std::string& language) {
    std::stable_sort(modules.begin(), modules.end(), [&](const ModuleInfo& a, const ModuleInfo& b) {
        // With an empty `language` both flags are false, which leaves language then name. With
        // "pt", modules in en, es and pt come out as pt, en, es.
        const bool ma = !language.empty() && a.language == language, mb = !language.empty() && b.language == language;
        if (ma != mb) return ma;
        if (a.language != b.language) return a.language < b.language;
        return a.name < b.name;
    });
}

}  // namespace quorane::bible
