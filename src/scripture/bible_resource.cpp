// An imported Bible checked and written as the app's resource, the resource's head read back, and the files
// an install writes.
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
namespace {

// The largest file read as a Bible.
constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;

// Appends in place, for element text and for attribute values in double quotes; an apostrophe
// needs no escape in either. resourceInfo() relies on this: with '<', '>' and '"' escaped, the
// first raw one it meets is markup.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

}  // namespace

// Reads up to the first '-' or '_', lowering ASCII letters and skipping spaces: "pt-BR" gives "pt"
// and "POR" becomes "por", then "pt". Any other character before that point gives an empty code. A
// code that is not in the table comes back lowered but otherwise unchanged, whatever its length.
std::string languageCode(std::string_view code) {
    std::string c;
    for (const char ch : code) {
        if (ch == '-' || ch == '_') break;
        if (ch >= 'A' && ch <= 'Z') c += static_cast<char>(ch - 'A' + 'a');
        else if (ch >= 'a' && ch <= 'z') c += ch;
        else if (ch != ' ') return "";
    }
    static constexpr const char* kThreeLetter[][2] = {{"por", "pt"}, {"spa", "es"}, {"eng", "en"}, {"fra", "fr"},
                                                      {"fre", "fr"}, {"deu", "de"}, {"ger", "de"}, {"ita", "it"}};
    for (const auto& pair : kThreeLetter)
        if (c == pair[0]) return pair[1];
    return c;
}

// Drops backslash control words and keeps the text around them; `\par` and `\pard` become a line
// break. One space after a control word belongs to it and goes too, so "a\par b" gives "a", a line
// break, then "b". The size limit is tested before each step, and trailing white space is trimmed
// last.
std::string plainConfText(const std::string& value, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < value.size() && out.size() < maxBytes; ++i) {
        if (value[i] != '\\') {
            out += value[i] == '\r' ? ' ' : value[i];
            continue;
        }
        std::size_t end = i + 1;
        while (end < value.size() && std::isalpha(static_cast<unsigned char>(value[end]))) ++end;
        const std::string word = value.substr(i + 1, end - i - 1);
        if (word == "par" || word == "pard") out += '\n';
        if (end < value.size() && value[end] == ' ') ++end;
        // The loop's own ++i then lands on `end`. For a backslash with no letter or space after
        // it, `end` is i + 1, so just the backslash is dropped.
        i = end - 1;
    }
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    return out;
}

// Normalises the code first, so "por" and "pt-BR" both find the Portuguese name. A code without a
// name here is returned as the normalised code, which may be empty.
std::string languageName(std::string_view code) {
    static constexpr const char* kNames[][2] = {{"pt", "Português"}, {"es", "Español"}, {"en", "English"},
                                                {"fr", "Français"},  {"de", "Deutsch"}, {"it", "Italiano"}};
    const std::string c = languageCode(code);
    for (const auto& pair : kNames)
        if (c == pair[0]) return pair[1];
    return c;
}

// Walks the books once, gathering counts and three lists, then decides. Missing books are reported
// before faults inside books, and either one refuses the Bible. Smaller oddities become notes in
// the summary and let it pass. Lists in the messages are cut after 5 or 10 entries, while the
// totals beside them stay complete.
Result<ImportSummary> check(const ImportedBible& bible) {
    ImportSummary s;
    std::vector<std::string> missing, faults, emptyRefs;
    for (int b = 1; b <= kBookCount; ++b) {
        const ImportedBook& book = bible.books[b - 1];
        int versesWithText = 0;
        std::vector<int> emptyChapters;
        for (std::size_t c = 0; c < book.chapters.size(); ++c) {
            int withText = 0;
            for (std::size_t v = 0; v < book.chapters[c].size(); ++v) {
                const auto& verse = book.chapters[c][v];
                if (verse && !verse->empty()) {
                    ++withText;
                } else {
                    // An absent verse and an empty string are treated alike. Both still hold a
                    // place in the chapter, so the verse number comes from the index: v = 4 is
                    // verse 5.
                    ++s.emptyVerses;
                    emptyRefs.push_back(std::string(osisName(b)) + " " + std::to_string(c + 1) + ":" +
                                        std::to_string(v + 1));
                }
            }
            if (withText == 0) emptyChapters.push_back(static_cast<int>(c) + 1);
            versesWithText += withText;
            s.verses += withText;
        }
        // A book with no text at all counts as missing, with or without chapters. Leaving here
        // keeps its empty chapters from being listed as faults as well.
        if (versesWithText == 0) {
            missing.push_back(osisName(b));
            continue;
        }
        ++s.books;
        s.chapters += static_cast<int>(book.chapters.size());
        const int count = static_cast<int>(book.chapters.size());
        // One chapter more or less than usual is a note, and a wider difference is a fault. For a
        // usual count of 50, 49 and 51 pass with a note, while 48 and 52 refuse the Bible. The
        // count is not judged when a chapter has no text, since that is already a fault.
        const int usual = usualChapterCount(b);
        if (!emptyChapters.empty()) {
            std::string list;
            for (std::size_t i = 0; i < emptyChapters.size() && i < 5; ++i)
                list += (i ? ", " : "") + std::to_string(emptyChapters[i]);
            if (emptyChapters.size() > 5) list += ", …";
            faults.push_back(std::string(osisName(b)) + " has no text in chapter(s) " + list);
        } else if (count < usual - 1 || count > usual + 1) {
            faults.push_back(std::string(osisName(b)) + " has " + std::to_string(count) + " chapters (expected " +
                             std::to_string(usual) + ")");
        } else if (count != usual) {
            s.notes.push_back(std::string(osisName(b)) + " has " + std::to_string(count) + " chapters (usually " +
                              std::to_string(usual) + ")");
        }
    }
    if (!missing.empty()) {
        std::string list;
        for (std::size_t i = 0; i < missing.size() && i < 10; ++i) list += (i ? ", " : "") + missing[i];
        if (missing.size() > 10) list += ", …";
        return Error{"not a whole 66-book Bible: " + std::to_string(missing.size()) +
                     (missing.size() == 1 ? " book is missing (" : " books are missing (") + list + ")"};
    }
    if (!faults.empty()) {
        std::string list;
        for (std::size_t i = 0; i < faults.size() && i < 5; ++i) list += (i ? "; " : "") + faults[i];
        if (faults.size() > 5) list += "; …";
        return Error{"not a whole Bible: " + list};
    }
    // Reached when the Bible has been accepted, so from here on the lists only add notes.
    if (s.emptyVerses > 0) {
        std::string list;
        for (std::size_t i = 0; i < emptyRefs.size() && i < 10; ++i) list += (i ? ", " : "") + emptyRefs[i];
        if (emptyRefs.size() > 10) list += ", …";
        s.notes.push_back("verses without text in the source, kept as empty verses so later verses keep their "
                          "numbers: " + std::to_string(s.emptyVerses) + " (" + list + ")");
    }
    if (!bible.trimmedVerses.empty()) {
        std::string list;
        for (std::size_t i = 0; i < bible.trimmedVerses.size() && i < 10; ++i)
            list += (i ? ", " : "") + bible.trimmedVerses[i];
        if (bible.trimmedVerses.size() > 10) list += ", …";
        s.notes.push_back("empty verses at chapter ends, left out: " + std::to_string(bible.trimmedVerses.size()) +
                          " (" + list + ")");
    }
    if (bible.skippedBooks > 0)
        s.notes.push_back("books outside the 66, left out: " + std::to_string(bible.skippedBooks));
    if (bible.entityReferences > 0) {
        std::string list;
        for (std::size_t i = 0; i < bible.entityNames.size(); ++i) list += (i ? ", " : "") + bible.entityNames[i];
        s.notes.push_back("entity references kept as written (a file's own entities are never expanded): " +
                          std::to_string(bible.entityReferences) + " (" + list + ")");
    }
    if (bible.droppedVerses > 0)
        s.notes.push_back("verses numbered 0 or beyond any chapter's length (headings, introductions), left out: " +
                          std::to_string(bible.droppedVerses));
    return s;
}

// Writes chapters and verses without numbers: their order is their number. Whatever reads the
// resource must count the elements, so nothing may be skipped here. Empty title and language
// attributes are left out, and resourceInfo() then gives empty strings for them.
std::string toResourceXml(const ImportedBible& bible) {
    std::string out;
    // Room for 6 MiB up front spares the string most of its regrowth while thousands of verses are
    // appended.
    out.reserve(6u * 1024u * 1024u);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bible";
    if (!bible.title.empty()) {
        out += " title=\"";
        appendEscaped(out, bible.title);
        out += '"';
    }
    if (!bible.language.empty()) {
        out += " lang=\"";
        appendEscaped(out, bible.language);
        out += '"';
    }
    out += ">\n";
    // Its rights, its source and its own description, for the credits: an element beside the books.
    if (!bible.license.empty() || !bible.source.empty() || !bible.about.empty()) {
        // Must stay ahead of the first book: resourceInfo() accepts this element only when no
        // other element comes between it and the opening `<bible>` tag.
        out += "<about";
        const std::pair<const char*, const std::string*> attributes[] = {{"license", &bible.license},
                                                                         {"source", &bible.source}};
        for (const auto& [name, value] : attributes) {
            if (value->empty()) continue;
            out += ' ';
            out += name;
            out += "=\"";
            appendEscaped(out, *value);
            out += '"';
        }
        out += '>';
        appendEscaped(out, bible.about);
        out += "</about>\n";
    }
    for (int b = 1; b <= kBookCount; ++b) {
        out += "<book id=\"";
        out += osisName(b);
        out += "\">\n";
        for (const auto& chapter : bible.books[b - 1].chapters) {
            out += "<chapter>\n";
            for (const auto& verse : chapter) {
                if (verse && !verse->empty()) {
                    out += "<verse>";
                    appendEscaped(out, *verse);
                    out += "</verse>\n";
                } else {
                    // An empty verse is still written, as an empty element. Leaving it out would
                    // give each later verse of the chapter a number one too low.
                    out += "<verse/>\n";
                }
            }
            out += "</chapter>\n";
        }
        out += "</book>\n";
    }
    out += "</bible>\n";
    return out;
}

// The first line gives the format and, when there is one, the title; the second gives the counts
// from check(). The notes follow in the order check() added them.
std::vector<std::string> reportLines(const ImportedBible& bible, const ImportSummary& summary) {
    std::vector<std::string> lines;
    std::string head = "Format: " + bible.format;
    if (!bible.title.empty()) head += " — " + bible.title;
    lines.push_back(head);
    lines.push_back(std::to_string(summary.books) + " books, " + std::to_string(summary.chapters) + " chapters, " +
                    std::to_string(summary.verses) + " verses");
    for (const std::string& n : summary.notes) lines.push_back("Note: " + n);
    return lines;
}

// Makes the parent folder first, unless the path has none, and passes that failure on as it is. A
// failed write is reported with the path in front.
Result<void> writeFileAtomically(platform::Files& files, const std::string& path, const std::string& bytes) {
    const std::string folder = platform::Files::parentPath(path);
    if (!folder.empty())
        if (auto made = files.createDir(folder); !made) return made;
    auto written = files.writeAll(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!written) return Error{"cannot install " + path + ": " + written.error()};
    return {};
}

namespace {
// Undoes appendEscaped() in a single pass, and also accepts `&apos;`. Replaced text is not looked
// at again, so "&amp;lt;" becomes "&lt;" and not "<". An unknown or unfinished entity is copied as
// it stands.
std::string unescaped(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        static constexpr std::pair<const char*, char> kEscapes[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool replaced = false;
        for (const auto& [e, c] : kEscapes)
            if (raw.compare(i, std::strlen(e), e) == 0) {
                out += c;
                // One less than the entity's length, because the loop adds the last step: for
                // "&amp;" i moves by 4 and then by 1.
                i += std::strlen(e) - 1;
                replaced = true;
                break;
            }
        if (!replaced) out += raw[i];
    }
    return out;
}

// The value of attribute `name` in an element's opening tag.
std::string attributeIn(std::string_view tag, std::string_view name) {
    // The leading space stops a match on the tail of a longer attribute name. The raw quote at the
    // end stops a match inside another value, where toResourceXml() writes quotes as `&quot;`.
    const std::string key = " " + std::string(name) + "=\"";
    const auto at = tag.find(key);
    if (at == std::string_view::npos) return std::string();
    const auto from = at + key.size();
    // A missing attribute gives an empty string, the same as an empty one. Without a closing
    // quote, the value runs to the end of the tag.
    const auto to = tag.find('"', from);
    return unescaped(tag.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}
}  // namespace

// Reads the title, language and credits by searching the text directly, without parsing the books.
// What cannot be found stays empty, so a caller gets a partly filled result and not an error.
ResourceInfo resourceInfo(std::string_view resource) {
    ResourceInfo info;
    // The opening tag must begin within the first 4096 bytes; its end may lie further on.
    const auto start = resource.substr(0, 4096).find("<bible");
    if (start == std::string_view::npos) return info;
    const auto end = resource.find('>', start);
    if (end == std::string_view::npos) return info;
    const std::string_view tag = resource.substr(start, end - start);
    info.title = attributeIn(tag, "title");
    info.language = attributeIn(tag, "lang");
    // The element that describes it comes before the first book.
    const std::string_view rest = resource.substr(end + 1, 16384);
    const auto about = rest.find("<about");
    // Any '<' before "<about" means another element comes first, so the match is not the
    // description beside the books.
    if (about == std::string_view::npos || rest.substr(0, about).find('<') != std::string_view::npos) return info;
    const auto aboutEnd = rest.find('>', about);
    const auto close = rest.find("</about>", about);
    // Both the end of the tag and the closing element must lie within the 16384 bytes taken above.
    // Otherwise the licence, source and description all stay empty, while title and language are
    // kept.
    if (aboutEnd == std::string_view::npos || close == std::string_view::npos || close < aboutEnd) return info;
    const std::string_view aboutTag = rest.substr(about, aboutEnd - about);
    info.license = attributeIn(aboutTag, "license");
    info.source = attributeIn(aboutTag, "source");
    info.about = unescaped(rest.substr(aboutEnd + 1, close - aboutEnd - 1));
    return info;
}

// Checks the size before allocating, so a file above 256 MiB costs no memory. The bytes are
// returned as read, without any decoding.
Result<std::string> readTextFile(const platform::Files& files, const std::string& path) {
    // A device or a pipe is never opened.
    if (!files.exists(path)) return Error{"cannot read " + path + ": not a regular file"};
    auto in = files.openRead(path);
    if (!in) return Error{in.error()};
    const std::uint64_t size = (*in)->size();
    if (size > kMaxFileBytes) return Error{path + " is too large for a Bible (" + std::to_string(size) + " bytes)"};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so it is repeated from where the last one ended.
    // Zero bytes means the file ended early.
    while (got < text.size()) {
        auto n = (*in)->read(std::span(reinterpret_cast<std::uint8_t*>(text.data()) + got, text.size() - got));
        if (!n) return Error{n.error()};
        if (*n == 0) break;
        got += *n;
    }
    // Cuts off the unused zero bytes when the file gave less than its stated size.
    text.resize(got);
    return text;
}

// Takes a Result so that an importer's return value can be passed straight in; its error comes out
// unchanged. The XML is built last, after check() has accepted the Bible.
Result<Converted> convert(const Result<ImportedBible>& bible) {
    if (!bible) return Error{bible.error()};
    auto summary = check(*bible);
    if (!summary) return Error{summary.error()};
    Converted c;
    c.report = reportLines(*bible, *summary);
    c.title = bible->title;
    c.language = bible->language;
    c.license = bible->license;
    c.source = bible->source;
    c.resource = toResourceXml(*bible);
    return c;
}

Result<Converted> install(platform::Files& files, const Result<ImportedBible>& bible,
                          const std::string& userResourcesDir) {
    if (userResourcesDir.empty()) return Error{"no folder for the user's resources"};
    // Conversion comes before any change on disk, so a Bible that fails the check leaves the
    // installed one where it is.
    auto converted = convert(bible);
    if (!converted) return converted;
    // The Bible in use before is kept aside, and comes back in use when the new one cannot be written.
    const std::string inUse = userResourcesDir + "/" + scripture::kBiblePath;
    auto aside = putAside(files, userResourcesDir);
    if (!aside) return Error{"cannot install " + inUse + ": " + aside.error()};
    if (auto done = writeFileAtomically(files, inUse, converted->resource); !done) {
        // An empty name means there is nothing to put back. The outcome of putting it back is
        // ignored, and the caller is told why the write failed.
        if (!aside->empty()) (void)useKept(files, userResourcesDir, *aside);
        return Error{done.error()};
    }
    // A Bible installed again replaces its kept copy.
    const std::string kept = userResourcesDir + "/" + kKeptFolder + "/" + keptName(converted->title) + ".xml";
    // Done after the new file is written, so a failed install does not reach it. A copy that
    // cannot be removed does not make the install fail.
    if (files.exists(kept)) (void)files.remove(kept);
    return converted;
}

Result<void> removeInstalled(platform::Files& files, const std::string& userResourcesDir) {
    return removeBible(files, userResourcesDir, kInUseId);
}

}  // namespace quorane::bible
