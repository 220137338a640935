/*
 * Reads Bibles in several formats into one ImportedBible, a table of verses by book, chapter and
 * verse. read() chooses the reader, USFM by its opening marker and the others by the XML root
 * element, while fromVerses() takes verses that are already separate. The readers pass their text
 * to a Collector, which creates the places, joins pieces of a verse and limits how many places
 * there may be. finish() has to run after them: it reports an exceeded limit and trims empty
 * verses from chapter ends. Bad numbers and unknown books are counted, not refused.
 */
#include "scripture/bible_import.h"

#include <cctype>

#include "scripture/installed_bibles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>

#include "platform/xml.h"
#include "scripture/scripture.h"

namespace quorane::bible {

using platform::XmlDocument;
using platform::XmlNode;

namespace {

struct BookInfo {
    const char* osis;
    const char* usfm;
    int chapters;
};

// The position in this table defines the book number, index plus one: "Gen" is 1, "Matt" at index
// 39 is 40. The lookups, osisName, usualChapterCount and the Collector share that numbering, so
// the order must not change.
constexpr BookInfo kBooks[kBookCount] = {
    {"Gen", "GEN", 50},    {"Exod", "EXO", 40},   {"Lev", "LEV", 27},    {"Num", "NUM", 36},   {"Deut", "DEU", 34},
    {"Josh", "JOS", 24},   {"Judg", "JDG", 21},   {"Ruth", "RUT", 4},    {"1Sam", "1SA", 31},  {"2Sam", "2SA", 24},
    {"1Kgs", "1KI", 22},   {"2Kgs", "2KI", 25},   {"1Chr", "1CH", 29},   {"2Chr", "2CH", 36},  {"Ezra", "EZR", 10},
    {"Neh", "NEH", 13},    {"Esth", "EST", 10},   {"Job", "JOB", 42},    {"Ps", "PSA", 150},   {"Prov", "PRO", 31},
    {"Eccl", "ECC", 12},   {"Song", "SNG", 8},    {"Isa", "ISA", 66},    {"Jer", "JER", 52},   {"Lam", "LAM", 5},
    {"Ezek", "EZK", 48},   {"Dan", "DAN", 12},    {"Hos", "HOS", 14},    {"Joel", "JOL", 3},   {"Amos", "AMO", 9},
    {"Obad", "OBA", 1},    {"Jonah", "JON", 4},   {"Mic", "MIC", 7},     {"Nah", "NAM", 3},    {"Hab", "HAB", 3},
    {"Zeph", "ZEP", 3},    {"Hag", "HAG", 2},     {"Zech", "ZEC", 14},   {"Mal", "MAL", 4},    {"Matt", "MAT", 28},
    {"Mark", "MRK", 16},   {"Luke", "LUK", 24},   {"John", "JHN", 21},   {"Acts", "ACT", 28},  {"Rom", "ROM", 16},
    {"1Cor", "1CO", 16},   {"2Cor", "2CO", 13},   {"Gal", "GAL", 6},     {"Eph", "EPH", 6},    {"Phil", "PHP", 4},
    {"Col", "COL", 4},     {"1Thess", "1TH", 5},  {"2Thess", "2TH", 3},  {"1Tim", "1TI", 6},   {"2Tim", "2TI", 4},
    {"Titus", "TIT", 3},   {"Phlm", "PHM", 1},    {"Heb", "HEB", 13},    {"Jas", "JAS", 5},    {"1Pet", "1PE", 5},
    {"2Pet", "2PE", 3},    {"1John", "1JN", 5},   {"2John", "2JN", 1},   {"3John", "3JN", 1},  {"Jude", "JUD", 1},
    {"Rev", "REV", 22},
};

// Numbers beyond these are not real chapter or verse numbers (the longest book has 150 chapters, the
// longest chapter 176 verses); they are left out so a faulty file cannot make the converter allocate
// without bound.
constexpr int kMaxChapter = 500;
constexpr int kMaxVerse = 500;

// Folds ASCII letters only and compares other bytes as they are, so the result does not depend on
// the locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Returns 0 for an unknown name, which is free because book numbers begin at 1. The whole name has
// to match: "Genesis" gives 0.
int bookFromOsis(std::string_view name) {
    for (int i = 0; i < kBookCount; ++i)
        if (equalsIgnoreCase(name, kBooks[i].osis)) return i + 1;
    return 0;
}

int bookFromUsfm(std::string_view code) {
    for (int i = 0; i < kBookCount; ++i)
        if (equalsIgnoreCase(code, kBooks[i].usfm)) return i + 1;
    return 0;
}

// The leading decimal number of a text ("12", "12a", " 3-4" -> 12, 12, 3); nullopt without digits.
std::optional<int> leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the value can neither overflow nor fail to fit an int.
        // "1000000" still passes; "1000001" counts as no number at all.
        if (value > 1000000) return std::nullopt;
        ++i;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<int>(value);
}

// "3-5" -> 5; a plain number gives itself.
int rangeEnd(std::string_view text, int start) {
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) return start;
    const auto end = leadingNumber(text.substr(dash + 1));
    // An end that is missing, not larger than the start, or 50 or more away is ignored: "3-" gives
    // 3, "5-3" gives 5 and "1-60" gives 1. A misprinted range thus cannot mark a long run of
    // verses as present.
    return end && *end > start && *end - start < 50 ? *end : start;
}

// Collapses runs of white space into one space and trims the ends; drops control characters XML 1.0
// does not allow.
std::string cleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A blank is only remembered here and written when a later character needs it, which is what
    // trims the end. "  in  the , end " becomes "in the, end".
    bool space = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        // Leaves the pending space alone, so a control character neither adds nor removes a gap
        // between words.
        if (u < 0x20) continue;
        // No space before closing punctuation: words set apart in the source (translators' additions) get
        // spaces around them, which must not land before a comma.
        const bool closing = c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')';
        if (space && !out.empty() && !closing) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Depth-first walk in document order. `enter(element)` says whether to visit the element's content;
// `leave(element)` follows the content of each element entered; `text(node)` sees every text node reached.
template <typename Enter, typename Leave, typename Text>
void walk(XmlNode top, Enter&& enter, Leave&& leave, Text&& text) {
    // Works without recursion, so deep nesting uses no call stack. `top` itself is passed to none
    // of the callbacks, and an element that `enter` refuses gets no `leave`.
    XmlNode n = top.firstChild();
    while (n) {
        bool descend = false;
        if (n.isText()) {
            text(n);
        } else if (n.isElement()) {
            descend = enter(n);
        }
        if (descend) {
            if (XmlNode child = n.firstChild()) {
                n = child;
                continue;
            }
            // An entered element without children still gets its `leave`, so the two calls stay
            // paired.
            leave(n);
        }
        // Next node: a sibling, or the sibling of the nearest ancestor that has one.
        while (true) {
            // While climbing, `leave` runs for each ancestor whose content is finished, from the
            // inside out. The climb stops at `top`, whose siblings are not part of the walk.
            if (XmlNode next = n.nextSibling()) {
                n = next;
                break;
            }
            n = n.parent();
            if (!n || n == top) {
                n = XmlNode();
                break;
            }
            leave(n);
        }
    }
}

// Collects verses into the 66 books.
class Collector {
public:
    // Keeps a reference, so the ImportedBible must outlive the collector. A place without a value
    // is a verse the source never gave; a place with an empty string is a verse that was given
    // without text of its own.
    explicit Collector(ImportedBible& bible) : bible_(bible) {}

    // The verse's text, created empty when new; nullptr when the numbers are out of bounds (counted as
    // dropped) or when the source has claimed more verse places than any Bible has (`overBudget`).
    std::string* verse(int book, int chapter, int verse) {
        // An unknown book is not counted here; that is left to the readers, which count books and
        // not their verses. Once the budget is exceeded, later calls do nothing.
        if (book < 1 || book > kBookCount || overBudget_) return nullptr;
        if (chapter < 1 || chapter > kMaxChapter || verse < 1 || verse > kMaxVerse) {
            ++bible_.droppedVerses;
            return nullptr;
        }
        auto& chapters = bible_.books[book - 1].chapters;
        // The budget counts places, not verses with text. Verse 400 in an empty chapter costs 400
        // places because the gaps are allocated too; verse 401 after it costs one more. The test
        // comes before the resize, so an excessive claim allocates nothing.
        const int have = chapter <= static_cast<int>(chapters.size()) ? static_cast<int>(chapters[chapter - 1].size()) : 0;
        if (verse > have) {
            places_ += verse - have;
            if (places_ > kMaxVersePlaces) {
                overBudget_ = true;
                return nullptr;
            }
        }
        if (static_cast<int>(chapters.size()) < chapter) chapters.resize(chapter);
        auto& verses = chapters[chapter - 1];
        if (static_cast<int>(verses.size()) < verse) verses.resize(verse);
        auto& slot = verses[verse - 1];
        if (!slot) slot.emplace();
        // Valid only until the next call of verse(), since growing the chapter may move its
        // strings.
        return &*slot;
    }

    void append(int book, int chapter, int verseNumber, std::string_view text) {
        // A verse that arrives in pieces, or twice, is joined with a space and not replaced: "In
        // the" and "beginning" give "In the beginning". Empty text still creates the place.
        if (std::string* v = verse(book, chapter, verseNumber)) {
            if (!v->empty() && !text.empty()) *v += ' ';
            *v += text;
        }
    }

    // Marks the numbers after `first` up to `last` as present (a verse range written as one verse).
    void bridge(int book, int chapter, int first, int last) {
        // For "3-5" this creates 4 and 5 as empty verses, while the text stays with 3. If they end
        // the chapter, finish() removes them again and lists them.
        for (int v = first + 1; v <= last; ++v) verse(book, chapter, v);
    }

    ImportedBible& bible() { return bible_; }
    bool overBudget() const { return overBudget_; }

private:
    ImportedBible& bible_;
    int places_ = 0;
    bool overBudget_ = false;
};

// Text of an element without the parts that `skip` names (notes and the like), with a space where a block
// element begins.
template <typename Skip>
std::string textWithout(XmlNode node, Skip&& skip, bool (*isBlock)(std::string_view)) {
    // `node` is not put to `skip` itself, only what lies below it. Surplus spaces added for blocks
    // do no harm, as cleanText collapses them at the end.
    std::string raw;
    walk(
        node,
        [&](XmlNode e) {
            const std::string name = e.localName();
            if (skip(e, name)) return false;
            if (isBlock(name)) raw += ' ';
            return true;
        },
        [&](XmlNode) {}, [&](XmlNode t) { raw += t.textValue(); });
    return cleanText(raw);
}

// ---- Zefania XML ----

bool zefaniaBlock(std::string_view name) { return equalsIgnoreCase(name, "BR"); }

void readZefania(XmlNode root, Collector& out) {
    ImportedBible& bible = out.bible();
    for (XmlNode info = root.firstChild(); info; info = info.nextSibling()) {
        if (!info.isElement() || !equalsIgnoreCase(info.localName(), "INFORMATION")) continue;
        for (XmlNode t = info.firstChild(); t; t = t.nextSibling())
            if (t.isElement() && equalsIgnoreCase(t.localName(), "title")) bible.title = cleanText(t.innerText());
            else if (t.isElement() && equalsIgnoreCase(t.localName(), "language"))
                bible.language = languageCode(cleanText(t.innerText()));

    }
    // The attribute on the root element serves only when the INFORMATION block gave no title.
    if (bible.title.empty()) bible.title = root.attribute("biblename");

    const auto skip = [](XmlNode, const std::string& name) {
        return equalsIgnoreCase(name, "NOTE") || equalsIgnoreCase(name, "XREF") || equalsIgnoreCase(name, "MEDIA");
    };
    int position = 0;
    for (XmlNode book = root.firstChild(); book; book = book.nextSibling()) {
        if (!book.isElement() || !equalsIgnoreCase(book.localName(), "BIBLEBOOK")) continue;
        ++position;
        // A book without a readable number takes its place in the file, counting skipped books as
        // well: the third BIBLEBOOK becomes 3.
        const int number = leadingNumber(book.attribute("bnumber")).value_or(position);
        if (number < 1 || number > kBookCount) {
            ++bible.skippedBooks;
            continue;
        }
        int chapterPosition = 0;
        for (XmlNode chapter = book.firstChild(); chapter; chapter = chapter.nextSibling()) {
            if (!chapter.isElement() || !equalsIgnoreCase(chapter.localName(), "CHAPTER")) continue;
            // Chapters without a number continue from the last one, so after 5 comes 6. Numbers
            // out of range are left to the Collector, which drops their verses.
            const int c = leadingNumber(chapter.attribute("cnumber")).value_or(chapterPosition + 1);
            chapterPosition = c;
            int versePosition = 0;
            // Verses may sit directly in the chapter or inside grouping elements; never inside notes.
            walk(
                chapter,
                [&](XmlNode e) {
                    const std::string name = e.localName();
                    if (skip(e, name)) return false;
                    if (!equalsIgnoreCase(name, "VERS")) return true;
                    const std::string id = e.attribute("vnumber");
                    const int v = leadingNumber(id).value_or(versePosition + 1);
                    versePosition = v;
                    // Stops here so that a label such as "0-3" does not reach bridge(), which
                    // would mark verses 1 to 3 as present.
                    if (v == 0) {
                        ++bible.droppedVerses;
                        return false;
                    }
                    out.append(number, c, v, textWithout(e, skip, zefaniaBlock));
                    out.bridge(number, c, v, rangeEnd(id, v));
                    // textWithout has already read the content in a walk of its own, so the outer
                    // walk must not enter it.
                    return false;
                },
                [](XmlNode) {}, [](XmlNode) {});
        }
    }
}

// ---- OSIS ----

bool osisBlock(std::string_view name) {
    return name == "l" || name == "lb" || name == "lg" || name == "p" || name == "div" || name == "item" ||
           name == "list" || name == "br";
}

struct OsisRef {
    // Unreadable numbers are stored as chapter 0 or verse -1, both of which `start` in readOsis
    // refuses and counts.
    int book = 0, chapter = 0, verse = 0;
};

// "Gen.1.1", "Bible.KJV:Gen.1.1", "Gen.1.1!a"; the first of several space-separated references.
std::vector<OsisRef> osisRefs(std::string_view ids, std::set<std::string>& unknownBooks) {
    // Returns the references in the order written; the caller takes the first as the verse and
    // marks the others as present.
    std::vector<OsisRef> refs;
    std::size_t start = 0;
    while (start < ids.size()) {
        std::size_t end = ids.find(' ', start);
        if (end == std::string_view::npos) end = ids.size();
        std::string_view id = ids.substr(start, end - start);
        start = end + 1;
        if (id.empty()) continue;
        // The prefix may contain dots, so it must go before the dots are looked for.
        // "Bible.KJV:Gen.1.1!a" is cut to "Gen.1.1!a", then to "Gen.1.1", which splits into book
        // 1, chapter 1, verse 1.
        if (const auto colon = id.rfind(':'); colon != std::string_view::npos) id = id.substr(colon + 1);
        if (const auto bang = id.find('!'); bang != std::string_view::npos) id = id.substr(0, bang);
        const auto dot1 = id.find('.');
        const auto dot2 = dot1 == std::string_view::npos ? dot1 : id.find('.', dot1 + 1);
        // A reference with fewer than two dots, such as "Gen.1", names no verse and is passed
        // over.
        if (dot2 == std::string_view::npos) continue;
        OsisRef r;
        r.book = bookFromOsis(id.substr(0, dot1));
        if (r.book == 0) {
            // Kept as a set, so that a book counts once however many of its verses occur.
            unknownBooks.emplace(id.substr(0, dot1));
            continue;
        }
        r.chapter = leadingNumber(id.substr(dot1 + 1, dot2 - dot1 - 1)).value_or(0);
        r.verse = leadingNumber(id.substr(dot2 + 1)).value_or(-1);
        refs.push_back(r);
    }
    return refs;
}

void readOsis(XmlNode root, Collector& out) {
    ImportedBible& bible = out.bible();
    // Set from the start of a verse to its end. OSIS writes a verse either as an element around
    // its text or as a pair of empty marks, so the state has to survive across elements; text met
    // while this is unset is not collected.
    std::optional<OsisRef> current;
    std::set<std::string> unknownBooks;
    std::string raw;

    // A note left out between two words that touch it ("God<note>...</note>created") leaves a space between
    // them; beside punctuation or a space it leaves nothing.
    constexpr char kNoteMark = '\x1f';
    // Bytes from 0x80 up belong to non-ASCII characters in UTF-8 and count as letters, so an
    // accented letter beside a note is treated like a plain one. The cast matters because isalnum
    // must not be given a negative value.
    const auto wordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
    };
    // Stores the text gathered so far under `current`, so it has to run before `current` changes.
    // The note marks are resolved here, where both neighbours are known, and before cleanText,
    // which would drop them as control characters.
    const auto flush = [&] {
        if (current) {
            std::string text;
            text.reserve(raw.size());
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] != kNoteMark) {
                    text += raw[i];
                    continue;
                }
                // Several notes in a row count as one. "God", mark, "created" gets a space; "God",
                // mark, "," gets none, nor does a mark at either end of the verse.
                std::size_t next = i;
                while (next < raw.size() && raw[next] == kNoteMark) ++next;
                if (!text.empty() && next < raw.size() && wordChar(text.back()) && wordChar(raw[next])) text += ' ';
                // The loop's own ++i then lands on the first character after the marks.
                i = next - 1;
            }
            out.append(current->book, current->chapter, current->verse, cleanText(text));
        }
        raw.clear();
    };
    const auto start = [&](const std::string& ids) {
        flush();
        // Cleared before the new reference is examined: if that one is unusable, its text is
        // ignored and not added to the previous verse.
        current.reset();
        auto refs = osisRefs(ids, unknownBooks);
        if (refs.empty()) return;
        const OsisRef first = refs.front();
        if (first.chapter < 1 || first.verse < 1) {
            ++bible.droppedVerses;
            return;
        }
        current = first;
        // Creates the verse at its start, so it exists even if no text follows.
        out.verse(first.book, first.chapter, first.verse);
        // Marks exactly the numbers listed: "Gen.1.1 Gen.1.3" makes 3 present and leaves 2
        // missing. References into another book or chapter are ignored.
        for (std::size_t i = 1; i < refs.size(); ++i)
            if (refs[i].book == first.book && refs[i].chapter == first.chapter && refs[i].verse > first.verse)
                out.bridge(first.book, first.chapter, refs[i].verse - 1, refs[i].verse);
    };

    walk(
        root,
        [&](XmlNode e) {
            const std::string name = e.localName();
            // Only titles two levels below the header are looked at, and the first one with text
            // wins. The header is then left out of the walk.
            if (name == "header") {
                for (XmlNode w : e.children())
                    for (XmlNode t : w.children())
                        if (t.localName() == "title" && bible.title.empty()) bible.title = cleanText(t.innerText());
                return false;
            }
            if (name == "osisText" && bible.language.empty()) bible.language = languageCode(e.attribute("xml:lang"));
            if (name == "note") {
                // Whether a space belongs here depends on the character that follows the note,
                // which has not been read yet; flush decides.
                if (current) raw += kNoteMark;
                return false;
            }
            // Ordinary headings are left out with their content. A title marked canonical is
            // entered, but its text counts only inside a verse.
            if (name == "title" && e.attribute("canonical") != "true") return false;
            if (name == "div" && e.attribute("type") == "book" && !e.hasAttribute("eID") && !e.hasAttribute("sID")) {
                const std::string id = e.attribute("osisID");
                if (!id.empty() && bookFromOsis(id) == 0) {
                    // A book outside the 66: its verses are left out with it.
                    unknownBooks.insert(id);
                    return false;
                }
            }
            if (name == "verse") {
                if (e.hasAttribute("eID")) {
                    // Any end mark closes the open verse; its eID is not compared with the start.
                    flush();
                    current.reset();
                    return false;
                }
                if (e.hasAttribute("sID")) {
                    start(e.attribute("osisID", e.attribute("sID")));
                    // The start mark is empty, so there is nothing to enter; the verse ends at an
                    // eID mark or at the next start.
                    return false;
                }
                start(e.attribute("osisID"));
                // Here the verse's text is its content: the walk enters it and the `leave`
                // callback below closes the verse.
                return true;
            }
            // A word the translators added stands apart from its neighbours, which some sources run into it.
            if ((osisBlock(name) || name == "transChange") && current) raw += ' ';
            return true;
        },
        [&](XmlNode e) {
            // The counterpart of the space added on entering. cleanText reduces doubled spaces and
            // drops one that falls before a comma.
            if (e.localName() == "transChange" && current) raw += ' ';
            if (e.localName() == "verse" && !e.hasAttribute("sID") && !e.hasAttribute("eID")) {
                flush();
                current.reset();
            }
        },
        [&](XmlNode t) {
            if (current) raw += t.textValue();
        });
    // Saves a last verse whose end mark never came.
    flush();
    bible.skippedBooks += static_cast<int>(unknownBooks.size());
}

// ---- USFX ----

bool usfxSkipped(std::string_view name) {
    // readUsfx consults this list after its own cases for books, chapters, verses and the
    // language. A match leaves out the element with everything below it.
    static constexpr const char* kSkipped[] = {"f", "fe", "ef", "x", "ex", "h", "toc", "id", "ide", "rem", "s",
                                               "ms", "mt", "mte", "cl", "cp", "ca", "va", "vp", "fig", "periph",
                                               "d", "sts", "generated", "cat", "es", "esb", "imt", "is", "ip",
                                               "iot", "io", "ie", "ili", "ipr", "iq", "im", "ib", "ipi", "r", "sr", "mr"};
    for (const char* s : kSkipped)
        if (name == s) return true;
    return false;
}

bool usfxBlock(std::string_view name) {
    return name == "p" || name == "q" || name == "l" || name == "li" || name == "b" || name == "lb" ||
           name == "qc" || name == "qr" || name == "pi" || name == "m" || name == "table" || name == "tr" ||
           name == "tc" || name == "th";
}

void readUsfx(XmlNode root, Collector& out) {
    // In USFX `c`, `v` and `ve` are marks between pieces of text, not elements around them. Book,
    // chapter and verse are therefore carried along as state, and a verse's text runs until the
    // next mark that calls flush.
    ImportedBible& bible = out.bible();
    int book = 0, chapter = 0, verse = 0;
    bool inVerse = false;
    std::string raw;
    // Uses the current book, chapter and verse, so it must be called before one of them changes.
    const auto flush = [&] {
        if (inVerse) out.append(book, chapter, verse, cleanText(raw));
        raw.clear();
    };
    walk(
        root,
        [&](XmlNode e) {
            const std::string name = e.localName();
            if (name == "book") {
                flush();
                inVerse = false;
                book = bookFromUsfm(e.attribute("id"));
                // A verse that precedes the new book's first chapter mark is then dropped and not
                // filed under the last chapter of the book before.
                chapter = 0;
                if (book == 0) {
                    ++bible.skippedBooks;
                    return false;
                }
                return true;
            }
            if (name == "c") {
                flush();
                inVerse = false;
                chapter = leadingNumber(e.attribute("id")).value_or(0);
                return false;
            }
            if (name == "v") {
                flush();
                const std::string id = e.attribute("id");
                const auto v = leadingNumber(id);
                // Cleared before the number is checked, so the text after an unusable verse mark
                // is ignored and does not run on into the previous verse.
                inVerse = false;
                if (!v || *v == 0 || chapter == 0) {
                    ++bible.droppedVerses;
                    return false;
                }
                verse = *v;
                // False when the Collector refuses the numbers or its budget is used up; the text
                // up to the next verse mark is then ignored.
                inVerse = out.verse(book, chapter, verse) != nullptr;
                if (inVerse) out.bridge(book, chapter, verse, rangeEnd(id, verse));
                return false;
            }
            if (name == "ve") {
                flush();
                inVerse = false;
                return false;
            }
            if (name == "languageCode") {
                if (bible.language.empty()) bible.language = languageCode(cleanText(e.innerText()));
                return false;
            }
            if (usfxSkipped(name)) return false;
            if (usfxBlock(name) && inVerse) raw += ' ';
            return true;
        },
        [&](XmlNode e) {
            if (e.localName() == "book") {
                flush();
                inVerse = false;
                // Verse marks between two books have no home; with book 0 the Collector refuses
                // them.
                book = 0;
            }
        },
        [&](XmlNode t) {
            if (inVerse) raw += t.textValue();
        });
    flush();
}

// ---- USFM ----

// Markers whose line is a heading, a title or an introduction, never verse text.
bool usfmLineSkipped(std::string_view m) {
    // Compared without the level digits, so "s" also covers \s1 and \s2. The reader drops the rest
    // of the line after such a marker.
    static constexpr const char* kSkipped[] = {"h", "toc", "toca", "mt", "mte", "ms", "mr", "s", "sr", "r", "d",
                                               "rem", "ide", "sts", "cl", "cp", "cd", "sp", "imt", "imte", "is",
                                               "ip", "ipi", "im", "imi", "ipq", "imq", "ipr", "iq", "ib", "ili",
                                               "iot", "io", "iex", "ie", "usfm", "periph", "restore", "lit", "qa"};
    for (const char* k : kSkipped)
        if (m == k) return true;
    return false;
}

// Markers whose content up to their closing marker is left out (notes, cross references, figures, alternate
// and published numbers).
bool usfmSpanSkipped(std::string_view m) {
    // Unlike the line markers these occur in the middle of a verse, so the text after their end
    // must be kept.
    return m == "f" || m == "fe" || m == "ef" || m == "x" || m == "ex" || m == "fig" || m == "ca" || m == "va" ||
           m == "vp" || m == "rq";
}

// Paragraph-level markers that only start a new block of text.
bool usfmBlock(std::string_view m) {
    static constexpr const char* kBlocks[] = {"p", "m", "pi", "po", "pr", "pc", "pm", "pmo", "pmc", "pmr", "mi",
                                              "nb", "cls", "q", "qr", "qc", "qm", "qd", "b", "li", "lh", "lf",
                                              "lim", "ph", "tr", "tc", "th", "tcr", "thr", "pb"};
    for (const char* k : kBlocks)
        if (m == k) return true;
    return false;
}

// One USFM book: markers are "\name" (digits at the end give the level: "q2", "toc1"), closing markers
// "\name*", nested character markers "\+name". Word attributes ("\w gracious|strong="H2603"\w*") are left out.
// The next place of a needle in a text read front to back: each needle's last answer is kept, and looked for
// again only once the reader has passed it, so that a book full of markers is searched once for each needle.
class ForwardFinder {
public:
    // Holds only a view, so the text must outlive the finder. For a given needle `from` must not
    // go backwards, or an earlier occurrence would be missed.
    explicit ForwardFinder(std::string_view text) : text_(text) {}
    std::size_t find(std::string_view needle, std::size_t from) {
        for (Found& f : found_)
            if (f.needle == needle) {
                // If a closing marker was found at 900, questions from 100 and from 500 both get
                // 900 at once, and one from 950 searches again. A needle that was not found stays
                // not found, which spares a scan to the end for each unclosed note.
                if (f.at == std::string_view::npos || f.at >= from) return f.at;
                f.at = text_.find(needle, from);
                return f.at;
            }
        found_.push_back({std::string(needle), text_.find(needle, from)});
        return found_.back().at;
    }

private:
    struct Found {
        std::string needle;
        std::size_t at;
    };
    std::string_view text_;
    std::vector<Found> found_;
};

constexpr std::size_t kUsfmBytesBetweenLooks = 256 * 1024;  // text read between two looks at a stop

// Returns false when a stop was asked through `progress`.
bool readUsfmBook(std::string_view text, Collector& out, platform::TaskProgress* progress) {
    // Reads the text in one pass, taking either a character or a marker in each turn. "\v 3 In the
    // \add great\add* day" opens verse 3, passes over both \add markers and collects "In the great
    // day".
    ImportedBible& bible = out.bible();
    ForwardFinder finder(text);
    std::size_t nextLook = 0;
    // Book is -1 before the first \id and 0 inside a book outside the 66; both make the loop
    // ignore what is not another \id.
    int book = -1, chapter = 0, verse = 0;
    bool inVerse = false;
    std::string raw;
    const auto flush = [&] {
        if (inVerse) out.append(book, chapter, verse, cleanText(raw));
        raw.clear();
    };
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto word = [&]() {  // the next word after blanks
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        // Stops at a backslash too, so in "\c 3\v 1" the verse marker is not swallowed with the
        // chapter number. The result may be empty.
        const std::size_t start = i;
        while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r' && text[i] != '\\') ++i;
        return text.substr(start, i - start);
    };
    const auto skipLine = [&] {
        while (i < n && text[i] != '\n') ++i;
    };
    bool inAttributes = false;
    while (i < n) {
        if (i >= nextLook) {
            // The verse being read is not stored on this path; readUsfm discards the whole Bible
            // when it sees false.
            if (progress && progress->cancelled()) return false;
            nextLook = i + kUsfmBytesBetweenLooks;
        }
        const char c = text[i];
        if (c != '\\') {
            // From the bar to the next marker nothing is collected, so a \w marker leaves only its
            // word in the verse.
            if (c == '|' && !inAttributes) {
                inAttributes = true;  // attributes run to the closing marker
            } else if (!inAttributes && inVerse) {
                // In USFM a tilde stands for a no-break space; here it becomes a plain one.
                if (c == '~') raw += ' ';
                else if (c == '/' && i + 1 < n && text[i + 1] == '/') ++i;  // an optional line break
                else raw += c;
            }
            ++i;
            continue;
        }
        // A marker.
        ++i;
        // The plus sign only says that a character marker is nested, so \+add is handled like
        // \add.
        if (i < n && text[i] == '+') ++i;
        const std::size_t start = i;
        while (i < n && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z') ||
                         (text[i] >= '0' && text[i] <= '9') || text[i] == '-'))
            ++i;
        std::string_view marker = text.substr(start, i - start);
        const bool closing = i < n && text[i] == '*';
        if (closing) ++i;
        else if (i < n && text[i] == ' ') ++i;  // the blank after a marker belongs to it
        inAttributes = false;
        // Nothing to undo: character styles leave their text in place, and skipped spans are
        // jumped over together with their closing marker.
        if (closing) continue;
        // The level is dropped for choosing the case, "q2" to "q" and "toc1" to "toc". `marker`
        // keeps it, because a closing marker repeats the name as written.
        std::string_view base = marker;
        while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.remove_suffix(1);
        if (base == "id") {
            flush();
            inVerse = false;
            const std::string_view code = word();
            book = bookFromUsfm(code);
            chapter = 0;
            if (book == 0) ++bible.skippedBooks;
            // What follows the book code on the \id line is free description, not text.
            skipLine();
        } else if (book <= 0) {
            continue;  // before the first book, or in a book outside the 66
        } else if (base == "c") {
            flush();
            inVerse = false;
            // Without a readable number the chapter is 0, and the verses after it are counted as
            // dropped until the next \c.
            chapter = leadingNumber(word()).value_or(0);
        } else if (base == "v") {
            flush();
            const std::string id(word());
            if (i < n && text[i] == ' ') ++i;
            const auto v = leadingNumber(id);
            inVerse = false;
            if (!v || *v == 0 || chapter == 0) {
                ++bible.droppedVerses;
                continue;
            }
            verse = *v;
            inVerse = out.verse(book, chapter, verse) != nullptr;
            if (inVerse) out.bridge(book, chapter, verse, rangeEnd(id, verse));
        } else if (usfmLineSkipped(base)) {
            skipLine();
        } else if (usfmSpanSkipped(base)) {
            // Up to the closing marker of the same name (or the end of the paragraph when it is missing).
            const std::string close = "\\" + std::string(marker) + "*";
            const std::size_t end = finder.find(close, i);
            const std::size_t paragraph = finder.find("\n\\", i);
            // A closing marker beyond the next line that starts with a marker belongs to some
            // later note. Trusting it would swallow the verses in between.
            if (end != std::string_view::npos && (paragraph == std::string_view::npos || end < paragraph)) {
                i = end + close.size();
            } else {
                // Leaves the position at the line break, so the marker after it is read as usual.
                i = paragraph == std::string_view::npos ? n : paragraph;
            }
        } else if (usfmBlock(base)) {
            if (inVerse) raw += ' ';
        }
        // Any other marker (character styles such as \add, \nd, \wj, \w) leaves its text in place.
    }
    // The last verse has no marker after it that would store it.
    flush();
    return true;
}

// ---- the app's own form ----

void readResource(XmlNode root, Collector& out) {
    // Here numbers come from position alone: the third `verse` element of a chapter is verse 3. An
    // empty element must therefore be counted too, as it holds the place for those after it.
    int b = 0;
    for (XmlNode book = root.firstChild(); book; book = book.nextSibling()) {
        if (!book.is("book")) continue;
        if (++b > kBookCount) {
            ++out.bible().skippedBooks;
            continue;
        }
        int c = 0;
        for (XmlNode chapter = book.firstChild(); chapter; chapter = chapter.nextSibling()) {
            if (!chapter.is("chapter")) continue;
            ++c;
            int v = 0;
            for (XmlNode verse = chapter.firstChild(); verse; verse = verse.nextSibling())
                if (verse.is("verse")) out.append(b, c, ++v, cleanText(verse.innerText()));
        }
    }
    out.bible().title = root.attribute("title");
    out.bible().language = root.attribute("lang");
    for (XmlNode about = root.firstChild(); about; about = about.nextSibling())
        if (about.is("about")) {
            out.bible().license = about.attribute("license");
            out.bible().source = about.attribute("source");
            out.bible().about = about.innerText();
            // The first `about` element counts; others are ignored.
            break;
        }
}


}  // namespace

// Numbers outside 1 to 66 give an empty name, and 0 chapters in the function below, so callers
// need no range check.
const char* osisName(int book) { return book >= 1 && book <= kBookCount ? kBooks[book - 1].osis : ""; }
int usualChapterCount(int book) { return book >= 1 && book <= kBookCount ? kBooks[book - 1].chapters : 0; }

namespace {

// References to entities other than the five XML predefines: the parser never expands a document's own
// entities (nor fetches external ones), so they are left in the text as written.
void countEntityReferences(std::string_view text, ImportedBible& bible) {
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        std::size_t end = at + 1;
        // The limit of 64 keeps a stray ampersand from starting a long scan. For "&nbsp;" at 0 the
        // scan stops at 5, on the semicolon, and the name is "nbsp".
        while (end < text.size() && end - at < 64 &&
               ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z') ||
                (text[end] >= '0' && text[end] <= '9') || text[end] == '_' || text[end] == '-' || text[end] == '.'))
            ++end;
        // Also passes over character references such as "&#233;": '#' is not a name character, so
        // the name comes out empty.
        if (end == at + 1 || end >= text.size() || text[end] != ';') continue;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") continue;
        if (name[0] >= '0' && name[0] <= '9') continue;
        ++bible.entityReferences;
        const std::string reference = "&" + std::string(name) + ";";
        // The counter takes in each occurrence, while the list keeps at most five different names
        // as examples.
        if (bible.entityNames.size() < 5 &&
            std::find(bible.entityNames.begin(), bible.entityNames.end(), reference) == bible.entityNames.end())
            bible.entityNames.push_back(reference);
    }
}

Result<void> finish(ImportedBible& bible, const Collector& out) {
    // The readers go on quietly after the budget is exceeded, so the result is incomplete and has
    // to be refused here.
    if (out.overBudget())
        return Error{"the file numbers more verses than any Bible has (over " + std::to_string(kMaxVersePlaces) +
                     " verse places): it is not a Bible this app can read"};
    // An empty verse at a chapter's end holds no position for a later verse; a lookup of it finds nothing.
    for (int b = 1; b <= kBookCount; ++b) {
        auto& chapters = bible.books[b - 1].chapters;
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            auto& verses = chapters[c];
            while (!verses.empty() && (!verses.back() || verses.back()->empty())) {
                // The size is the number of the last verse, so it must be read before pop_back.
                // With empty verses 4 and 5 at the end of Genesis 1, the list gets "Gen 1:5" and
                // then "Gen 1:4". Gaps inside a chapter stay, since removing them would renumber
                // later verses.
                bible.trimmedVerses.push_back(std::string(osisName(b)) + " " + std::to_string(c + 1) + ":" +
                                              std::to_string(verses.size()));
                verses.pop_back();
            }
        }
    }
    return {};
}

}  // namespace

bool looksLikeUsfm(std::string_view text) {
    // The byte order mark has to go first, as it is not white space and would hide the marker. A
    // text that does not open with \id is not recognised as USFM.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) text.remove_prefix(1);
    return text.starts_with("\\id ") || text.starts_with("\\id\t");
}

Result<ImportedBible> readUsfm(const std::vector<std::string>& books, platform::TaskProgress* progress) {
    ImportedBible bible;
    bible.format = "USFM";
    // One collector serves all the texts, so the limit on verse places holds for the Bible as a
    // whole.
    Collector out(bible);
    for (const std::string& text : books) {
        if (!readUsfmBook(text, out, progress)) return Error{"cancelled"};
        // No error is returned at this point; finish() sees the exceeded budget and words it.
        if (out.overBudget()) break;
    }
    if (auto done = finish(bible, out); !done) return Error{done.error()};
    return bible;
}

Result<ImportedBible> fromVerses(const std::vector<PlainVerse>& verses) {
    ImportedBible bible;
    Collector out(bible);
    // Counts distinct names, so a book outside the 66 adds one to skippedBooks, not one for each
    // verse.
    std::set<std::string> unknown;
    for (const PlainVerse& v : verses) {
        const int book = bookFromOsis(v.book);
        if (book == 0) {
            unknown.insert(v.book);
            continue;
        }
        if (v.chapter < 1 || v.verse < 1) {
            ++bible.droppedVerses;
            continue;
        }
        out.append(book, v.chapter, v.verse, cleanText(v.text));
        if (out.overBudget()) break;
    }
    bible.skippedBooks = static_cast<int>(unknown.size());
    if (auto done = finish(bible, out); !done) return Error{done.error()};
    return bible;
}

Result<ImportedBible> read(const platform::XmlParser& xml, std::string text, platform::TaskProgress* progress) {
    if (looksLikeUsfm(text)) return readUsfm({text}, progress);
    ImportedBible bible;
    // Must precede the parse, which takes the text away.
    countEntityReferences(text, bible);
    auto doc = xml.parse(std::move(text));
    if (!doc) return Error{"not a readable XML file: " + doc.error()};
    const XmlNode root = doc->root();
    const std::string name = root.localName();
    Collector out(bible);
    // The Zefania root is accepted in any case; the other root names must match exactly, though a
    // namespace prefix is ignored.
    if (equalsIgnoreCase(name, "XMLBIBLE")) {
        bible.format = "Zefania XML";
        readZefania(root, out);
    } else if (name == "osis") {
        bible.format = "OSIS";
        readOsis(root, out);
    } else if (name == "usfx") {
        bible.format = "USFX";
        readUsfx(root, out);
    } else if (name == "bible") {
        bible.format = "Quorane";
        readResource(root, out);
    } else {
        return Error{"unknown format: the root element is <" + root.name() +
                     ">; Zefania XML (<XMLBIBLE>), OSIS (<osis>), USFX (<usfx>) and USFM are understood"};
    }
    if (auto done = finish(bible, out); !done) return Error{done.error()};
    return bible;
}

}  // namespace quorane::bible
