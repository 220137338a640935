#pragma once
// Conversion of a Bible in Zefania XML, OSIS, USFX or USFM (or the app's own form) into the app's Bible
// resource: <bible><book><chapter><verse>text</verse>...</chapter>...</book>...</bible>, the 66 books in
// Protestant order, chapters and verses in order. Lookups address books, chapters and verses by position,
// so a verse number that a source skips becomes an empty verse, keeping every later verse at its number.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archives.h"
#include "platform/xml.h"
#include "platform/files.h"
#include "platform/module_repositories.h"
#include "platform/resources.h"
#include "platform/result.h"
#include "platform/tasks.h"

namespace quorane {

class Scripture;

namespace bible {

inline constexpr int kBookCount = 66;

// One book's chapters; each chapter's verses by number - 1 (nullopt: the source has no such verse).
struct ImportedBook {
    std::vector<std::vector<std::optional<std::string>>> chapters;
};

struct ImportedBible {
    std::string format;    // "Zefania XML", "OSIS", "USFX", "USFM" or the app's own
    std::string title;     // the translation's name when the source gives one
    std::string language;  // its language as a two-letter code ("pt") when the source gives one
    std::string license;   // the rights the source declares ("Public Domain"), when it declares them
    std::string source;    // where it came from, as the credits name it ("módulo porAlmeida1911 ...")
    std::string about;     // the source's own description of the text, when it has one
    std::vector<ImportedBook> books = std::vector<ImportedBook>(kBookCount);
    int skippedBooks = 0;    // books outside the 66 (deuterocanonical books and the like), left out
    int droppedVerses = 0;   // verses numbered 0 (headings, introductions) or beyond the limits, left out
    std::vector<std::string> trimmedVerses;  // empty verses at the end of a chapter, left out ("2Cor 13:14")
    // References to entities the document declares itself ("&xxe;"): never expanded, so they stay in the
    // text as written. How many, and the first few names.
    int entityReferences = 0;
    std::vector<std::string> entityNames;
};

// The most verse places (numbers up to the highest of each chapter) a source may make the converter hold,
// all books together. A Bible has about 31,100 verses; the bound keeps a file that claims absurd chapter
// and verse numbers from taking memory out of proportion to its size.
inline constexpr int kMaxVersePlaces = 100000;

struct ImportSummary {
    int books = 0;
    int chapters = 0;
    int verses = 0;        // verses with text
    int emptyVerses = 0;   // verse numbers the source skips or leaves empty, written as empty verses
    std::vector<std::string> notes;  // one line per thing worth telling (gaps, unusual chapter counts)
};

// The OSIS name ("Gen") and the usual chapter count of book n (1 to 66).
const char* osisName(int book);
int usualChapterCount(int book);

// Reads a Bible document in any of the known forms (XML, or one USFM book). The error explains what the
// document is and why it cannot be read.
// A stop asked through `progress` (when given) ends the reading with the error "cancelled".
Result<ImportedBible> read(const platform::XmlParser& xml, std::string text,
                           platform::TaskProgress* progress = nullptr);
// Reads the books of a USFM Bible, one text per book (each starts with its "\\id" line), in time in
// proportion to their size.
Result<ImportedBible> readUsfm(const std::vector<std::string>& books, platform::TaskProgress* progress = nullptr);
// A verse of a source that is read verse by verse (a module of the module library).
struct PlainVerse {
    std::string book;  // OSIS name ("Gen"); books outside the 66 are left out
    int chapter = 0, verse = 0;
    std::string text;  // plain text, white space as it comes
};
Result<ImportedBible> fromVerses(const std::vector<PlainVerse>& verses);
// Whether a text is USFM rather than XML: its first marker is "\\id" (after a byte-order mark and blanks).
bool looksLikeUsfm(std::string_view text);
// "pt" for "por", "POR", "pt-BR", "pt_BR"; the code itself (lower case) for what it does not know.
std::string languageCode(std::string_view code);
// The language's own name ("Português") for a code, or the code when it is not one of the usual ones.
std::string languageName(std::string_view code);
// A module configuration's value (its About, its licence) as plain text: paragraph marks ("\\par") as line
// breaks, other control words left out, trailing space trimmed, at most maxBytes bytes.
std::string plainConfText(const std::string& value, std::size_t maxBytes = 2000);
// Checks that the Bible is whole: all 66 books, every chapter present with text, chapter counts as a
// Protestant Bible has them (one more or less is accepted, for versification differences, and noted).
Result<ImportSummary> check(const ImportedBible& bible);
// The app's Bible resource for a Bible that passed `check`.
std::string toResourceXml(const ImportedBible& bible);
// Human-readable report lines of a summary.
std::vector<std::string> reportLines(const ImportedBible& bible, const ImportSummary& summary);

// Writes `bytes` to `path` through the file layer's atomic write, so `path` holds either the old or the new
// content at any moment. Creates the folder when missing.
Result<void> writeFileAtomically(platform::Files& files, const std::string& path, const std::string& bytes);

// The name and language a resource's root element carries (<bible title="..." lang="...">), and the rights,
// source and description of the element before its first book (<about license="..." source="...">text</about>);
// empty where it has none. Only the head of the text is looked at.
struct ResourceInfo {
    std::string title, language, license, source, about;
};
ResourceInfo resourceInfo(std::string_view resource);
// The head to read of a large resource for resourceInfo: the root element within its first 4 KB, the
// description within 16 KB after it.
inline constexpr std::size_t kResourceInfoBytes = 64 * 1024;

// Reads a whole file of at most the size any Bible file has.
Result<std::string> readTextFile(const platform::Files& files, const std::string& path);

// A Bible checked and converted into the app's resource.
struct Converted {
    std::string resource;             // the text of text/bible.xml
    std::vector<std::string> report;  // what was found (reportLines)
    std::string title, language, license, source;
};
Result<Converted> convert(const Result<ImportedBible>& bible);
// Converts and installs a Bible as userResourcesDir + "/text/bible.xml": the Bible installed before stays in
// place until the new one is whole on disk.
Result<Converted> install(platform::Files& files, const Result<ImportedBible>& bible,
                          const std::string& userResourcesDir);
// Removes the installed Bible, so the built-in one is read again.
Result<void> removeInstalled(platform::Files& files, const std::string& userResourcesDir);

}  // namespace bible

// The "bible" command line, `args` being the words after "bible" (see bible_command.cpp):
//   import PATH                      install a Bible file, a zip or a USFM folder for this user
//   convert IN OUT                   convert IN into the resource file OUT
//   catalog [REPOSITORY-URL]         list a module repository's Bibles
//   install [REPOSITORY-URL] MODULE  install a Bible from a module repository
//   search TEXT [--limit N]          the verses of the Bible in use that hold TEXT, best first, one JSON line
//                                    each (needs `resources`: the Bible in use is read from them)
// Files are read and written through `files`, zips read through `archives`, module repositories reached through `repositories` (none:
// catalog and install are refused); `repository` is the one used when none is named
// (bible::defaultRepository). Prints what it found or why it refused; returns the process exit status (0 done,
// 1 refused or failed, 2 wrong usage).
int runBibleCommand(const std::vector<std::string>& args, platform::Files& files, platform::Archives& archives,
                    const platform::XmlParser& xml, platform::ModuleRepositories* repositories, const std::string& userResourcesDir,
                    const std::string& repository, const platform::Resources* resources = nullptr);

// `bible search`, `args` being the words after "search": the verses of `scripture`'s Bible that hold the text,
// best first, as JSON lines on `out` ({"ref","book","chapter","verse","text"}), at most N with --limit N; what
// is wrong with the words on `err`. The books are named in `language` (the Bible's own) where the app knows
// its names, else by the app's book list. Returns 0 (found or not), 1 without a Bible, 2 for wrong usage.
int runBibleSearch(const std::vector<std::string>& args, Scripture& scripture, std::ostream& out, std::ostream& err,
                   const std::string& language = {});

}  // namespace quorane
