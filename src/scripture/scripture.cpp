/*
 * Reads the Bible and the lists of the day's texts from resources and answers with verses,
 * references and passages. BibleText holds a Bible either as flat text with three lists of
 * positions or, when that cannot be built, as the parsed document it queries; indexed_ chooses the
 * path in each lookup. Scripture loads a resource when it is first asked for and keeps the
 * outcome, failures included. What cannot be found is logged and replaced by a fixed message, so
 * the texts for a day can be shown even when a resource is absent.
 */
#include "scripture/scripture.h"

#include <limits>

namespace quorane {

namespace scripture {
namespace {
// A dot counts as an extension only after the last slash: "a/x.xml" becomes "a/x.verses", while
// "a.b/x" becomes "a.b/x.verses" with its folder untouched.
std::string withExtension(std::string_view path, std::string_view extension) {
    std::string p(path);
    const auto slash = p.find_last_of('/');
    const auto dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
    return p + std::string(extension);
}
}  // namespace

std::string tablePathOf(std::string_view biblePath) { return withExtension(biblePath, ".verses"); }
std::string infoPathOf(std::string_view biblePath) { return withExtension(biblePath, ".info"); }

// Builds a small document from the start of a Bible by searching its text, so the whole resource
// need not be parsed to learn about it. Empty when no "<bible" lies in the first 4096 bytes or its
// tag is not closed.
std::string resourceHead(std::string_view resource) {
    const auto start = resource.substr(0, 4096).find("<bible");
    if (start == std::string_view::npos) return {};
    const auto end = resource.find('>', start);
    if (end == std::string_view::npos) return {};
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(resource.substr(start, end - start + 1));
    // A self-closing tag is already a whole element, so no end tag is added.
    if (head.ends_with("/>")) return head + "\n";
    // The element that describes the Bible, when it comes before the first book.
    const std::string_view rest = resource.substr(end + 1, 16384);
    // Both tags must lie within the window, and no other "<" may come before the first, so an
    // element inside a book is not taken for it. The 8 added below is the length of "</about>".
    const auto about = rest.find("<about");
    const auto close = rest.find("</about>");
    if (about != std::string_view::npos && close != std::string_view::npos && about < close &&
        rest.substr(0, about).find('<') == std::string_view::npos)
        head += "\n" + std::string(rest.substr(about, close + 8 - about));
    return head + "\n</bible>\n";
}
}  // namespace scripture


using platform::XmlDocument;
using platform::XmlNode;

// Empty parts are kept, so positions hold: "a||b" gives three parts, and an empty text gives one
// empty part.
std::vector<std::string> splitEntry(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string partOr(const std::vector<std::string>& parts, std::size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

}  // namespace

// Accepts only digits with blanks around them: " 16 " gives 16, while "", "-3" and "3a" give
// nothing.
std::optional<int> parseDecimal(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    if (begin == end) return std::nullopt;
    long long value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the wider value never comes near its own limit; 2147483648
        // is refused here.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return static_cast<int>(value);
}

Result<std::vector<std::string>> queryEntries(const XmlDocument& doc, const std::string& xpath) {
    auto nodes = doc.select(xpath);
    if (!nodes) return Error{nodes.error()};
    std::vector<std::string> out;
    out.reserve(nodes->size());
    for (const XmlNode& n : *nodes) out.push_back(n.innerText());
    return out;
}

// ---- BibleText ----

BibleText::BibleText(XmlDocument doc) : doc_(std::move(doc)) {
    // The table answers exactly like the query when the document holds a single "bible" element; with
    // several, the union the query selects is left to the query itself, over the document kept.
    auto bibles = doc_->select("//bible");
    // Returning early keeps the document, and the lookups then go through queries.
    if (!bibles || bibles->size() != 1) return;
    const XmlNode bible = bibles->front();
    // Each list begins with 0, so item n lies between entries n - 1 and n. Two books of 2 and 1
    // chapters give bookChapters_ {0, 2, 3}.
    bookChapters_.push_back(0);
    chapterVerses_.push_back(0);
    verseStart_.push_back(0);
    for (XmlNode book = bible.firstChild(); book; book = book.nextSibling()) {
        // Other elements are passed over without being counted, which matches how a query numbers
        // book[n].
        if (!book.is("book")) continue;
        for (XmlNode chapter = book.firstChild(); chapter; chapter = chapter.nextSibling()) {
            if (!chapter.is("chapter")) continue;
            for (XmlNode v = chapter.firstChild(); v; v = v.nextSibling()) {
                if (!v.is("verse")) continue;
                v.appendInnerText(text_);
                // Positions are stored in 32 bits. Past that the lists are left half built, which
                // does no harm to lookups because indexed_ is not set.
                if (text_.size() > std::numeric_limits<std::uint32_t>::max()) return;  // the query stays
                verseStart_.push_back(static_cast<std::uint32_t>(text_.size()));
            }
            chapterVerses_.push_back(static_cast<std::uint32_t>(verseStart_.size() - 1));
        }
        bookChapters_.push_back(static_cast<std::uint32_t>(chapterVerses_.size() - 1));
    }
    text_.shrink_to_fit();
    verseStart_.shrink_to_fit();
    // Set only once all the lists are complete. The document is released last, since the nodes
    // walked above belong to it.
    indexed_ = true;
    doc_.reset();
}

namespace {

constexpr char kTableMagic[4] = {'Q', 'V', 'T', '1'};

// Lowest byte first whatever the machine's own order, so a table can be read anywhere: 258 is
// written as 2, 1, 0, 0.
void putWord(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller makes sure four bytes remain at `at`. The cast to unsigned char keeps a byte of 128
// or more from spreading its sign over the higher bits.
std::uint32_t getWord(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

// Each list starts at 0, never decreases, and ends at `end`.
bool ordered(const std::vector<std::uint32_t>& list, std::uint32_t end) {
    // Together with the rising order, these ends keep every value between 0 and `end`, so lookups
    // need no further bounds checks.
    if (list.empty() || list.front() != 0 || list.back() != end) return false;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i] < list[i - 1]) return false;
    return true;
}

}  // namespace

// Reads what toTable() writes: the mark, four counts, the three lists, then the text. Every count
// is checked against the bytes before it is used.
Result<BibleText> BibleText::fromTable(std::string_view bytes) {
    constexpr std::size_t kHeader = 4 + 4 * 4;
    if (bytes.size() < kHeader || bytes.substr(0, 4) != std::string_view(kTableMagic, 4))
        return Error{"not a verse table"};
    const std::uint64_t books = getWord(bytes, 4), chapters = getWord(bytes, 8), verses = getWord(bytes, 12),
                        textBytes = getWord(bytes, 16);
    // Worked out in 64 bits so that large counts cannot wrap. One book, 2 chapters, 3 verses and
    // 30 bytes of text make 20 + 4 * (2 + 3 + 4) + 30 = 86.
    const std::uint64_t size = kHeader + 4 * (books + 1 + chapters + 1 + verses + 1) + textBytes;
    // The exact match must come before the lists are read, as it bounds both their sizes and each
    // getWord().
    if (bytes.size() != size) {
        return Error{"the verse table is " + std::to_string(bytes.size()) + " bytes where its counts make " +
                     std::to_string(size)};
    }
    BibleText out;
    std::size_t at = kHeader;
    const auto list = [&](std::vector<std::uint32_t>& into, std::uint64_t count) {
        into.resize(count + 1);
        for (auto& v : into) v = getWord(bytes, at), at += 4;
    };
    list(out.bookChapters_, books);
    list(out.chapterVerses_, chapters);
    list(out.verseStart_, verses);
    // Each list has to end at the count of the one it points into: books into chapters, chapters
    // into verses, verses into text bytes.
    if (!ordered(out.bookChapters_, static_cast<std::uint32_t>(chapters)) ||
        !ordered(out.chapterVerses_, static_cast<std::uint32_t>(verses)) ||
        !ordered(out.verseStart_, static_cast<std::uint32_t>(textBytes)))
        return Error{"the verse table's positions are out of order"};
    out.text_.assign(bytes.substr(at));
    out.indexed_ = true;
    return out;
}

Result<std::string> BibleText::toTable() const {
    // A Bible still held as a document has no complete lists to write.
    if (!indexed_) return Error{"the Bible is not held as a verse table"};
    std::string out(kTableMagic, 4);
    // The counts leave out the 0 each list begins with; fromTable() adds it back.
    putWord(out, static_cast<std::uint32_t>(bookChapters_.size() - 1));
    putWord(out, static_cast<std::uint32_t>(chapterVerses_.size() - 1));
    putWord(out, static_cast<std::uint32_t>(verseStart_.size() - 1));
    putWord(out, static_cast<std::uint32_t>(text_.size()));
    for (const auto* list : {&bookChapters_, &chapterVerses_, &verseStart_})
        for (std::uint32_t v : *list) putWord(out, v);
    out += text_;
    return out;
}

int BibleText::bookCount() const {
    if (indexed_) return static_cast<int>(bookChapters_.size()) - 1;
    auto n = doc_->evaluateString("count(//bible/book)");
    return n ? parseDecimal(*n).value_or(0) : 0;
}

int BibleText::chapterCount(int book) const {
    if (indexed_) {
        if (book < 1 || book >= static_cast<int>(bookChapters_.size())) return 0;
        return static_cast<int>(bookChapters_[book] - bookChapters_[book - 1]);
    }
    if (book < 1) return 0;
    // The "(...)[1]" keeps only the first match, because with several "bible" elements book[n]
    // selects one in each and their chapters would be added together.
    auto n = doc_->evaluateString("count((//bible/book[" + std::to_string(book) + "])[1]/chapter)");
    return n ? parseDecimal(*n).value_or(0) : 0;
}

int BibleText::verseCount(int book, int chapter) const {
    if (indexed_) {
        // chapterCount() gives 0 for a book out of range, so the next check covers the book as
        // well as the chapter.
        const int chapters = chapterCount(book);
        if (chapter < 1 || chapter > chapters) return 0;
        // The chapter's place among all chapters of the Bible, from 0. With bookChapters_ {0, 2,
        // 3}, book 2 chapter 1 is 0-based chapter 2.
        const std::uint32_t c = bookChapters_[book - 1] + static_cast<std::uint32_t>(chapter - 1);
        return static_cast<int>(chapterVerses_[c + 1] - chapterVerses_[c]);
    }
    if (book < 1 || chapter < 1) return 0;
    auto n = doc_->evaluateString("count((//bible/book[" + std::to_string(book) + "]/chapter[" +
                                 std::to_string(chapter) + "])[1]/verse)");
    return n ? parseDecimal(*n).value_or(0) : 0;
}

namespace {

// Some translations mark the words their translators added in square brackets ("[é]"); the reader sees the
// words, without the marks.
std::string withoutAddedWordMarks(std::string text) {
    std::erase_if(text, [](char c) { return c == '[' || c == ']'; });
    return text;
}

}  // namespace

std::optional<std::string> BibleText::verse(int book, int chapter, int verse) const {
    if (indexed_) {
        // A count of 0 for a wrong book or chapter makes any verse number fail below, before the
        // lists are touched.
        const int verses = verseCount(book, chapter);
        if (verse < 1 || verse > verses) return std::nullopt;
        const std::uint32_t c = bookChapters_[book - 1] + static_cast<std::uint32_t>(chapter - 1);
        // The verse's place among all verses; its text runs from its own position to the next one.
        // A verse with no text gives an empty string, not nullopt.
        const std::uint32_t i = chapterVerses_[c] + static_cast<std::uint32_t>(verse - 1);
        return withoutAddedWordMarks(text_.substr(verseStart_[i], verseStart_[i + 1] - verseStart_[i]));
    }
    auto nodes = doc_->select("//bible/book[" + std::to_string(book) + "]/chapter[" + std::to_string(chapter) +
                             "]/verse[" + std::to_string(verse) + "]");
    if (!nodes || nodes->empty()) return std::nullopt;
    return withoutAddedWordMarks(nodes->front().innerText());
}

// ---- Scripture ----

Scripture::Scripture(const platform::Resources& resources, const platform::XmlParser& xml, platform::Log& log,
                     ScripturePaths paths)
    : resources_(resources), xml_(xml), log_(log), paths_(std::move(paths)) {}

// Loads a list once into its slot. A filled slot is returned without looking at the path or query,
// so each slot must be kept for one pair of them.
const std::vector<std::string>& Scripture::entries(const std::string& path, const char* query,
                                                   std::optional<std::vector<std::string>>& slot) {
    if (slot) return *slot;
    // Filled before anything can fail: a missing or unreadable resource stays an empty list and is
    // neither read nor logged again.
    slot.emplace();
    auto text = resources_.text(path);
    if (!text) {
        log_.line("Escrituras: recurso ausente \"" + path + "\"");
        return *slot;
    }
    auto doc = xml_.parse(std::move(*text));
    if (!doc) {
        log_.line("Escrituras: \"" + path + "\": " + doc.error());
        return *slot;
    }
    auto found = queryEntries(*doc, query);
    if (!found) {
        log_.line("Escrituras: \"" + path + "\": " + found.error());
        return *slot;
    }
    if (found->empty()) log_.line("Escrituras: \"" + path + "\" não tem entradas \"" + query + "\"");
    *slot = std::move(*found);
    return *slot;
}

const BibleText* Scripture::bible() {
    if (!bibleLoaded_) {
        // Set before loading, so a Bible that fails is not tried at each lookup; the answer stays
        // null.
        bibleLoaded_ = true;
        auto text = resources_.read(paths_.bible);
        std::optional<platform::Bytes> table;
        // The table is a fallback, read only when the Bible itself cannot be read and a table path
        // is given.
        if (!text && !paths_.bibleTable.empty()) table = resources_.read(paths_.bibleTable);
        if (table) {
            auto read = BibleText::fromTable(
                std::string_view(reinterpret_cast<const char*>(table->data()), table->size()));
            if (!read) log_.line("Escrituras: \"" + paths_.bibleTable + "\": " + read.error());
            else bible_ = std::make_shared<const BibleText>(std::move(*read));
        } else if (!text) {
            log_.line("Escrituras: recurso ausente \"" + paths_.bible + "\"");
        } else if (auto doc = xml_.parse(std::move(*text)); !doc) {
            log_.line("Escrituras: \"" + paths_.bible + "\": " + doc.error());
        } else {
            bible_ = std::make_shared<const BibleText>(std::move(*doc));
        }
    }
    return bible_.get();
}

std::shared_ptr<const BibleText> Scripture::sharedBible() {
    // Called for its loading. The shared pointer lets a caller keep the text after this object is
    // gone.
    bible();
    return bible_;
}

std::string Scripture::dailyAdvice(int idDia) {
    const auto& advice = entries(paths_.advice, scripture::kAdviceQuery, advice_);
    // Days count from 0, so a list of 365 entries serves 0 to 364. The negative check comes first
    // because the cast would turn -1 into a huge number.
    if (idDia < 0 || static_cast<std::size_t>(idDia) >= advice.size()) {
        log_.line("Escrituras: não há conselho para o dia " + std::to_string(idDia) + " (a lista tem " +
                  std::to_string(advice.size()) + " entradas)");
        return scripture::kAdviceMissing;
    }
    return advice[static_cast<std::size_t>(idDia)];
}

const std::vector<std::string>& Scripture::books() {
    if (!books_) {
        books_.emplace();
        for (const std::string& entry : entries(paths_.books, scripture::kBooksQuery, bookEntries_))
            books_->push_back(entry.substr(0, entry.find('|')));
    }
    return *books_;
}

// Numbers start at 1 in the order of the list, leaving 0 for a name not found. The match is exact,
// including case and accents, and the first of two equal names wins.
int Scripture::bookNumber(std::string_view name) {
    const auto& names = books();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

// Nothing comes back both when there is no Bible and when the verse is not in it.
std::optional<std::string> Scripture::findVerse(int book, int chapter, int verse) {
    const BibleText* b = bible();
    if (!b) return std::nullopt;
    return b->verse(book, chapter, verse);
}

std::string Scripture::verse(int book, int chapter, int verse) {
    if (auto text = findVerse(book, chapter, verse)) return std::move(*text);
    log_.line("Escrituras: versículo não encontrado: livro " + std::to_string(book) + ", capítulo " +
              std::to_string(chapter) + ", versículo " + std::to_string(verse));
    return scripture::kVerseMissing;
}

// Resolves a day's "book|chapter|verse" entry. The numbers are filled as far as they can be read,
// even when the text turns out to be missing, and an unresolved part is 0.
VerseOfTheDay Scripture::verseOfTheDay(int idDia) {
    VerseOfTheDay out;
    const auto& refs = entries(paths_.references, scripture::kReferencesQuery, references_);
    if (idDia < 0 || static_cast<std::size_t>(idDia) >= refs.size()) {
        log_.line("Escrituras: não há versículo para o dia " + std::to_string(idDia) + " (a lista tem " +
                  std::to_string(refs.size()) + " entradas)");
        out.VersiculoDia = scripture::kVerseOfTheDayMissing;
        return out;
    }
    const std::vector<std::string> parts = splitEntry(refs[static_cast<std::size_t>(idDia)]);
    const std::string p0 = partOr(parts, 0), p1 = partOr(parts, 1), p2 = partOr(parts, 2);
    out.Livro = bookNumber(p0);
    const auto chapter = parseDecimal(p1);
    const auto verseNumber = parseDecimal(p2);
    out.Capitulo = chapter.value_or(0);
    out.Verse = verseNumber.value_or(0);

    std::string text;
    if (out.Livro == 0) {
        log_.line("Escrituras: o livro \"" + p0 + "\" do versículo do dia " + std::to_string(idDia) +
                  " não está na lista de livros");
        text = scripture::kVerseMissing;
    } else if (!chapter || !verseNumber) {
        log_.line("Escrituras: referência do dia " + std::to_string(idDia) + " com capítulo ou versículo inválido: \"" +
                  refs[static_cast<std::size_t>(idDia)] + "\"");
        text = scripture::kVerseMissing;
    } else {
        text = verse(out.Livro, out.Capitulo, out.Verse);
    }
    // The reference uses the entry's own words, so it shows even above a failed lookup.
    // Promessas::ShareText removes exactly this markup, so the two must change together.
    out.VersiculoDia = text + "\n\n<b><size=22>" + p0 + " " + p1 + ":" + p2 + "</size></b>";
    return out;
}

DailyTexts Scripture::daily(int idDia) {
    DailyTexts out;
    // Advice and verse come from separate lists, so one may be missing for a day while the other
    // is found.
    out.bilhete = dailyAdvice(idDia);
    out.books = books();
    VerseOfTheDay v = verseOfTheDay(idDia);
    out.Livro = v.Livro;
    out.Capitulo = v.Capitulo;
    out.Verse = v.Verse;
    out.VersiculoDia = std::move(v.VersiculoDia);
    return out;
}

const std::vector<Passage>& Scripture::readingPlan() {
    if (!plan_) {
        plan_.emplace();
        for (const std::string& entry : entries(paths_.readingPlan, scripture::kReadingPlanQuery, planEntries_)) {
            const std::vector<std::string> parts = splitEntry(entry);
            // A short entry leaves empty fields here instead of failing; passageVerses() refuses
            // the passage if one it needs is empty.
            plan_->push_back(Passage{partOr(parts, 0), partOr(parts, 1), partOr(parts, 2), partOr(parts, 3),
                                     partOr(parts, 4)});
        }
    }
    return *plan_;
}

// The result is never empty: an unreadable passage gives the missing-verse text alone, and a
// readable one has at least one verse to try.
std::vector<std::string> Scripture::passageVerses(const Passage& passage) {
    const int book = bookNumber(passage.book);
    const auto chapter = parseDecimal(passage.chapter);
    const auto first = parseDecimal(passage.first);
    const auto last = parseDecimal(passage.last);
    if (book == 0 || !chapter || !first || !last || *first > *last) {
        log_.line("Escrituras: passagem ilegível: \"" + passage.reference() + "\"" +
                  (book == 0 ? " (livro fora da lista)" : ""));
        return {scripture::kVerseMissing};
    }
    std::vector<std::string> out;
    for (int v = *first; v <= *last; ++v) {
        auto text = findVerse(book, *chapter, v);
        if (!text) {
            log_.line("Escrituras: a passagem \"" + passage.reference() + "\" vai além da Bíblia no versículo " +
                      std::to_string(v));
            out.emplace_back(scripture::kVerseMissing);
            // Stops at the first verse not found, so a range of 34 to 40 in a chapter of 36 gives
            // three verses and one message, not four messages.
            break;
        }
        out.push_back(std::move(*text));
    }
    return out;
}

const std::vector<std::string>& Scripture::prayerPurposes() {
    return entries(paths_.purposes, scripture::kPurposesQuery, purposes_);
}

}  // namespace quorane
