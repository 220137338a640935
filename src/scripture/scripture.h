#pragma once
// The scripture text resources and the queries over them: the Bible and its verse lookup, the book list,
// the daily advice and verse of the day, the reading plan and the prayer purposes.
//
// Each resource is read and parsed the first time it is needed and kept for the run. A lookup that finds
// nothing never fails: it yields a fallback text and writes a log line.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/resources.h"
#include "platform/xml.h"

namespace quorane {

// Resource paths and the queries that select their entries.
namespace scripture {
// The built-in Bibles: the Spanish one, read where no other fits the app's language, and the English one.
inline constexpr const char* kBiblePath = "text/bible.xml";
inline constexpr const char* kEnglishBiblePath = "text/bible-en.xml";
// The Bible's verse table, which the build prepares from it: read when the Bible itself is absent.
inline constexpr const char* kBibleTablePath = "text/bible.verses";
inline constexpr const char* kBooksPath = "text/books.xml";
inline constexpr const char* kReferencesPath = "text/daily-references.xml";
inline constexpr const char* kAdvicePath = "text/daily-advice.xml";
inline constexpr const char* kReadingPlanPath = "text/reading-plan.xml";
inline constexpr const char* kPurposesPath = "text/prayer-purposes.xml";

inline constexpr const char* kAdviceQuery = "//Bilhete/conselho";
inline constexpr const char* kBooksQuery = "//Livros/book";
inline constexpr const char* kReferencesQuery = "//Versiculos/reff";
inline constexpr const char* kReadingPlanQuery = "//Leitura/passagem";
inline constexpr const char* kPurposesQuery = "//Areas/area";

// Fallback texts shown when a lookup finds nothing.
inline constexpr const char* kAdviceMissing = "Conselho do dia indisponível.";
inline constexpr const char* kVerseMissing = "Versículo não encontrado.";
inline constexpr const char* kVerseOfTheDayMissing = "Versículo do dia indisponível.";

// The verse table ("text/bible-en.verses") and the head ("text/bible-en.info") the build prepares beside a
// Bible resource ("text/bible-en.xml").
std::string tablePathOf(std::string_view biblePath);
std::string infoPathOf(std::string_view biblePath);
// The head of a Bible resource without its books: the XML declaration, the root element and the element
// that describes the Bible ("<bible title=... lang=...><about license=...>...</about></bible>").
std::string resourceHead(std::string_view resource);
}  // namespace scripture

// The parts of an entry split on "|", empty parts kept ("a||b|" -> "a", "", "b", "").
std::vector<std::string> splitEntry(std::string_view text);
// A decimal integer, white space allowed around the digits ("05" -> 5, " 7 " -> 7); nullopt for anything
// else (empty, signs, other characters, too large).
std::optional<int> parseDecimal(std::string_view text);
// The inner text of every node an XPath query selects, in document order.
Result<std::vector<std::string>> queryEntries(const platform::XmlDocument& doc, const std::string& xpath);

// One reading-plan entry, its parts as written.
struct Passage {
    std::string book;     // part 0
    std::string chapter;  // part 1
    std::string first;    // part 2, first verse
    std::string last;     // part 3, last verse
    std::string title;    // part 4
    // "Salmos 23:1-6"
    std::string reference() const { return book + " " + chapter + ":" + first + "-" + last; }
};

// The day's texts the data hub keeps.
struct DailyTexts {
    std::string bilhete;              // the daily advice
    std::vector<std::string> books;   // book names in Bible order
    int Livro = 0;                    // 1-based book number of the verse of the day; 0 when unknown
    int Capitulo = 0;                 // its chapter; 0 when not a number
    int Verse = 0;                    // its verse; 0 when not a number
    std::string VersiculoDia;         // verse text, two line breaks, bold size-22 reference
};

// The verse of the day alone (the second half of the daily texts).
struct VerseOfTheDay {
    int Livro = 0;
    int Capitulo = 0;
    int Verse = 0;
    std::string VersiculoDia;
};

// A Bible resource held as a compact verse table: the text of every verse in Bible order, one after the
// other, with where each verse, chapter and book starts, so that a lookup costs no search and the parsed
// document need not be kept. A lookup (b, c, v) gives the inner text of the first node
// "//bible/book[b]/chapter[c]/verse[v]" selects.
//
// The table is also kept as a file ("text/bible.verses", written by `quorane prepare bible`), read instead
// of the document where there is no XML to parse. All numbers are 32-bit little-endian:
//
//   "QVT1"  books  chapters  verses  textBytes
//   bookChapters[books + 1]  chapterVerses[chapters + 1]  verseStart[verses + 1]  text[textBytes]
//
// where bookChapters[b] is the first chapter (counted over the whole Bible) of book b, chapterVerses[c] the
// first verse of chapter c, and verseStart[v] where the text of verse v starts in `text`; each ends with the
// count past the last.
class BibleText {
public:
    explicit BibleText(platform::XmlDocument doc);
    // Reads a verse table file; an error says what in it is wrong.
    static Result<BibleText> fromTable(std::string_view bytes);
    // The verse table as a file; an error when the Bible is not held as a table (a document of several
    // "bible" elements, or of more text than the table can hold).
    Result<std::string> toTable() const;

    std::optional<std::string> verse(int book, int chapter, int verse) const;
    int bookCount() const;
    int chapterCount(int book) const;            // 0 for a book that does not exist
    int verseCount(int book, int chapter) const; // 0 for a chapter that does not exist

private:
    BibleText() = default;
    std::optional<platform::XmlDocument> doc_;    // kept only when the document needs the query itself
    bool indexed_ = false;
    std::vector<std::uint32_t> bookChapters_;     // first chapter of each book, plus an end marker
    std::vector<std::uint32_t> chapterVerses_;    // first verse of each chapter, plus an end marker
    std::string text_;                            // every verse's text in Bible order
    std::vector<std::uint32_t> verseStart_;       // where each verse's text starts, plus an end marker
};

// Where each resource is read from; a screen set-up may name other paths.
struct ScripturePaths {
    std::string bible = scripture::kBiblePath;
    std::string books = scripture::kBooksPath;
    std::string references = scripture::kReferencesPath;
    std::string advice = scripture::kAdvicePath;
    std::string readingPlan = scripture::kReadingPlanPath;
    std::string purposes = scripture::kPurposesPath;
    std::string bibleTable = scripture::kBibleTablePath;
};

class Scripture {
public:
    Scripture(const platform::Resources& resources, const platform::XmlParser& xml, platform::Log& log,
              ScripturePaths paths = {});

    // Text of entry `idDia` of the advice list.
    std::string dailyAdvice(int idDia);
    // The name of every book-list entry (its text before the first "|"), in order.
    const std::vector<std::string>& books();
    // Position of a name in the book list counted from 1, the first when a name repeats; 0 when absent.
    int bookNumber(std::string_view name);
    // The verse of the day for `idDia`, from entry `idDia` of the daily references.
    VerseOfTheDay verseOfTheDay(int idDia);
    // Everything the data hub computes at start-up.
    DailyTexts daily(int idDia);

    // Verse text by position; nullopt when the Bible has no such verse.
    std::optional<std::string> findVerse(int book, int chapter, int verse);
    // Verse text by position, or the fallback text (and a log line) when there is none.
    std::string verse(int book, int chapter, int verse);

    // The reading plan's passages in order.
    const std::vector<Passage>& readingPlan();
    // The texts of a passage's verses, first to last. A verse the Bible lacks gives one fallback line and
    // ends the list; a passage whose book, chapter or verses cannot be read gives one fallback line.
    std::vector<std::string> passageVerses(const Passage& passage);
    // The prayer purpose areas, in document order.
    const std::vector<std::string>& prayerPurposes();

    // The parsed Bible, or nullptr when the resource is missing or broken.
    const BibleText* bible();
    // The same, shared: a task may read it while the frame thread does (a BibleText never changes once made),
    // and it lasts as long as either needs it.
    std::shared_ptr<const BibleText> sharedBible();

private:
    // Entries of a resource's query, read once; empty (after a log line) when the resource is missing,
    // broken, or the query fails.
    const std::vector<std::string>& entries(const std::string& path, const char* query,
                                            std::optional<std::vector<std::string>>& slot);

    const platform::Resources& resources_;
    const platform::XmlParser& xml_;
    platform::Log& log_;
    ScripturePaths paths_;
    bool bibleLoaded_ = false;
    std::shared_ptr<const BibleText> bible_;
    std::optional<std::vector<std::string>> advice_;
    std::optional<std::vector<std::string>> bookEntries_;
    std::optional<std::vector<std::string>> references_;
    std::optional<std::vector<std::string>> planEntries_;
    std::optional<std::vector<std::string>> purposes_;
    std::optional<std::vector<std::string>> books_;
    std::optional<std::vector<Passage>> plan_;
};

}  // namespace quorane
