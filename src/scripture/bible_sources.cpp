/*
 * Turns a path or a zip in memory into an imported Bible, choosing the reader by what is found
 * there. readPath tells folders, zips and single files apart; folders and zips are gathered into
 * pairs of name and text, and their USFM books go through readUsfmBooks, while other text goes to
 * the general reader. Failures come back as an Error worded for the user, except "cancelled",
 * which is passed on unchanged. A USFM source that gives no title takes its name from the file,
 * folder or zip.
 */
#include "scripture/bible_sources.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/memory_read_stream.h"

namespace quorane::bible {
namespace {

// Letter case is set aside, so "MAT.SFM" counts. A name whose only dot comes first, such as
// ".usfm", has no extension. The cast to unsigned char is needed because tolower is undefined for
// negative values.
bool hasUsfmExtension(const std::string& name) {
    const std::string file = platform::Files::fileName(name);
    const auto dot = file.find_last_of('.');
    std::string ext = dot == std::string::npos || dot == 0 ? "" : file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".usfm" || ext == ".sfm" || ext == ".ptx";
}

// Goes by the first four bytes and not by the name; anything shorter is no zip.
bool isZip(std::string_view bytes) { return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

// A name for the title when the source gives none: "almeida.zip" -> "almeida", "usfm/" -> "usfm".
std::string stem(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return platform::Files::fileNameWithoutExtension(path);
}

// Sorting by name makes the order of the books independent of how the folder or zip lists them.
// Files without an \id line are dropped silently, and it is an error only when none is left.
Result<ImportedBible> readUsfmBooks(std::vector<std::pair<std::string, std::string>> books, const std::string& what,
                                    platform::TaskProgress* progress) {
    std::sort(books.begin(), books.end());
    std::vector<std::string> texts;
    for (auto& [name, text] : books)
        if (looksLikeUsfm(text)) texts.push_back(std::move(text));
    if (texts.empty()) return Error{what + " holds no USFM book (no file starts with an \\id line)"};
    return readUsfm(texts, progress);
}

// One file that cannot be read fails the whole folder, so that a Bible is never imported with a
// book missing unnoticed.
Result<ImportedBible> readFolder(const platform::Files& files, const std::string& path,
                                 platform::TaskProgress* progress) {
    std::vector<std::pair<std::string, std::string>> books;
    std::size_t total = 0;
    for (const std::string& file : files.listFiles(path)) {
        const std::string name = platform::Files::fileName(file);
        if (!hasUsfmExtension(name)) continue;
        // Only files with a USFM extension count: with the limit at 1000, the 1001st is refused
        // before it is read.
        if (books.size() >= static_cast<std::size_t>(kMaxArchiveEntries))
            return Error{path + " holds too many files for one Bible"};
        auto text = readTextFile(files, file);
        if (!text) return Error{text.error()};
        total += text->size();
        if (total > kMaxArchiveBytes) return Error{path + " holds more text than any Bible has"};
        books.emplace_back(name, std::move(*text));
    }
    if (books.empty()) return Error{path + " is a folder without USFM files (.usfm, .sfm)"};
    return readUsfmBooks(std::move(books), "the folder " + path, progress);
}

}  // namespace

// Unpacks every file entry first and decides afterwards, since the books of a USFM Bible can lie
// anywhere in the zip. `failure` carries the first error out of the nested loops; while it is
// empty, all went well.
Result<ImportedBible> readZip(platform::Archives& archives, const platform::XmlParser& xml, const std::string& bytes,
                              const std::string& name, platform::TaskProgress* progress) {
    std::vector<std::pair<std::string, std::string>> texts;
    std::string failure;
    platform::MemoryReadStream in(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    auto opened = archives.openRead(in);
    if (!opened) {
        failure = name + " is not a readable zip: " + opened.error();
    } else {
        platform::ArchiveReader& reader = **opened;
        std::size_t total = 0;
        std::vector<std::uint8_t> buffer(64 * 1024);
        for (;;) {
            // Three outcomes: an error, a null entry at the end of the archive, or an entry to
            // read.
            auto entry = reader.next();
            if (!entry) {
                failure = name + " is damaged: " + entry.error();
                break;
            }
            if (!*entry) break;
            if ((*entry)->kind != platform::ArchiveEntryKind::File) continue;  // folders, links: nothing to read
            std::string entryName = (*entry)->name;
            if (texts.size() >= static_cast<std::size_t>(kMaxArchiveEntries)) {
                failure = name + " holds too many files for one Bible";
                break;
            }
            std::string text;
            for (;;) {
                auto n = reader.read(buffer);
                if (!n) {
                    failure = name + " is damaged (" + entryName + "): " + n.error();
                    break;
                }
                if (*n == 0) break;
                // Counts the bytes as they come out and not a size the archive declares, so
                // unpacking stops within one 64 KB buffer of the limit, before that buffer is
                // kept.
                total += *n;
                if (total > kMaxArchiveBytes) break;
                text.append(reinterpret_cast<const char*>(buffer.data()), *n);
            }
            // The inner loop ends the same way for an error, the limit or the end of the entry;
            // these two tests tell them apart.
            if (!failure.empty()) break;
            if (total > kMaxArchiveBytes) {
                failure = name + " unpacks to more than any Bible holds (over " +
                          std::to_string(kMaxArchiveBytes / (1024 * 1024)) + " MB)";
                break;
            }
            texts.emplace_back(std::move(entryName), std::move(text));
        }
    }
    if (!failure.empty()) return Error{failure};

    // USFM books make one Bible together; otherwise the first XML file that is a Bible.
    std::vector<std::pair<std::string, std::string>> usfm;
    // The extension or the content is enough here. One such entry makes the zip a USFM one, and
    // XML files beside it are not tried.
    for (auto& t : texts)
        if (hasUsfmExtension(t.first) || looksLikeUsfm(t.second)) usfm.push_back(std::move(t));
    if (!usfm.empty()) {
        auto bible = readUsfmBooks(std::move(usfm), name, progress);
        if (bible && bible->title.empty()) bible->title = stem(name);
        return bible;
    }
    std::string firstError;
    for (auto& [entryName, text] : texts) {
        // A zip inside the zip is not opened.
        if (text.empty() || isZip(text)) continue;
        auto bible = read(xml, std::move(text), progress);
        // A cancelled read must end the loop here, or the next file would be started after the
        // user asked to stop.
        if (bible || bible.error() == "cancelled") return bible;
        // The first failure is kept for the message, in the archive's order.
        if (firstError.empty()) firstError = entryName + ": " + bible.error();
    }
    if (firstError.empty()) return Error{name + " holds no Bible file"};
    return Error{name + " holds no Bible this app can read (" + firstError + ")"};
}

Result<ImportedBible> readPath(const platform::Files& files, platform::Archives& archives, const platform::XmlParser& xml,
                               const std::string& path, platform::TaskProgress* progress) {
    if (files.dirExists(path)) {
        auto bible = readFolder(files, path, progress);
        if (bible && bible->title.empty()) bible->title = stem(files.fullPath(path));
        return bible;
    }
    if (!files.exists(path)) {
        // Reached when exists() says no: a link counts as missing, while other kinds get a message
        // of their own.
        const platform::FileKind kind = files.info(path).kind;
        if (kind == platform::FileKind::Missing || kind == platform::FileKind::Link)
            return Error{"cannot read " + path + ": no such file or folder"};
        return Error{path + " is neither a file nor a folder"};
    }
    auto text = readTextFile(files, path);
    if (!text) return Error{text.error()};
    if (isZip(*text)) return readZip(archives, xml, *text, platform::Files::fileName(path), progress);
    // Looked at before the text is moved into read(), after which it can no longer be examined.
    const bool usfm = looksLikeUsfm(*text);
    auto bible = read(xml, std::move(*text), progress);
    // Returned without the path in front, because callers compare the error with exactly
    // "cancelled", as readZip does.
    if (!bible && bible.error() == "cancelled") return bible;
    if (!bible) return Error{path + ": " + bible.error()};
    if (usfm && bible->title.empty()) bible->title = stem(path);
    return bible;
}

}  // namespace quorane::bible
