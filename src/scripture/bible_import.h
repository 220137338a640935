#pragma once
// Conversion of a Bible in Zefania XML, OSIS or USFX (or the app's own form) into the app's Bible
// resource: <bible><book><chapter><verse>text</verse>...</chapter>...</book>...</bible>, the 66 books in
// Protestant order, chapters and verses in order. Lookups address books, chapters and verses by position,
// so a verse number that a source skips becomes an empty verse, keeping every later verse at its number.
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quorane {

namespace bible {

inline constexpr int kBookCount = 66;

// One book's chapters; each chapter's verses by number - 1 (nullopt: the source has no such verse).
struct ImportedBook {
    std::vector<std::vector<std::optional<std::string>>> chapters;
};

struct ImportedBible {
    std::string format;  // "Zefania XML", "OSIS", "USFX" or the app's own
    std::string title;   // the translation's name when the source gives one
    std::vector<ImportedBook> books = std::vector<ImportedBook>(kBookCount);
    int skippedBooks = 0;    // books outside the 66 (deuterocanonical books and the like), left out
    int droppedVerses = 0;   // verses numbered 0 (headings, introductions) or beyond the limits, left out
    std::vector<std::string> trimmedVerses;  // empty verses at the end of a chapter, left out ("2Cor 13:14")
};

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

// Reads a Bible document in any of the known forms. The error explains what the document is and why it
// cannot be read.
Result<ImportedBible> read(std::string text);
// Checks that the Bible is whole: all 66 books, every chapter present with text, chapter counts as a
// Protestant Bible has them (one more or less is accepted, for versification differences, and noted).
Result<ImportSummary> check(const ImportedBible& bible);
// The app's Bible resource for a Bible that passed `check`.
std::string toResourceXml(const ImportedBible& bible);
// Human-readable report lines of a summary.
std::vector<std::string> reportLines(const ImportedBible& bible, const ImportSummary& summary);

// Writes `bytes` to `path` through a temporary file in the same folder, so `path` holds either the old or
// the new content at any moment. Creates the folder when missing.
Result<void> writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace bible

// The "bible" command line, `args` being the words after "bible":
//   import FILE     convert FILE and install it as userResourcesDir + "/text/bible.xml"
//   convert IN OUT  convert IN into the resource file OUT
// Prints what it found (books, chapters, verses) or why it refused; returns the process exit status
// (0 done, 1 refused or failed, 2 wrong usage).
int runBibleCommand(const std::vector<std::string>& args, const std::string& userResourcesDir);

}  // namespace quorane
