/*
 * Keeps the installed Bibles as plain files and derives everything else from them: the list is
 * rebuilt from the folder on each call, with no index to keep in step. Titles and languages come
 * from the head of each file, and a kept Bible's id is its file name. Putting aside and switching
 * are renames, so a switch is a short chain of moves whose order decides what a failure leaves
 * behind. Ids from callers are checked with validKeptName() before they become a kept path.
 */
#include "scripture/installed_bibles.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/read_stream.h"
#include "scripture/bible_import.h"
#include "scripture/scripture.h"

namespace quorane::bible {
namespace {

// The head of a resource file, enough for its root element and the attributes it carries.
ResourceInfo headInfo(const platform::Files& files, const std::string& path) {
    // A file that cannot be opened gives an empty info, so the Bible is still listed, only without
    // its details.
    auto in = files.openRead(path);
    if (!in) return {};
    std::string head(16384, '\0');
    std::size_t got = 0;
    // One read may return less than asked, so reading goes on until 16384 bytes are in, the file
    // ends or a read fails.
    while (got < head.size()) {
        auto n = (*in)->read(std::span(reinterpret_cast<std::uint8_t*>(head.data()) + got, head.size() - got));
        if (!n || *n == 0) break;
        got += *n;
    }
    // Cuts the unused zero bytes, so that a short file is parsed as its own text alone.
    head.resize(got);
    return resourceInfo(head);
}

std::string inUsePath(const std::string& dir) { return dir + "/" + scripture::kBiblePath; }
std::string keptPath(const std::string& dir, const std::string& id) {
    return dir + "/" + kKeptFolder + "/" + id + ".xml";
}

// Plain letters for the accented ones of the languages the app meets most (UTF-8 two-byte forms).
char plainLetter(unsigned char lead, unsigned char next) {
    // "é" is C3 A9 and gives 'e'. A pair without an entry gives 0, which keptName() treats as a
    // gap.
    if (lead != 0xC3) return 0;
    static constexpr std::array<std::pair<unsigned char, char>, 26> kLetters{{
        {0xA0, 'a'}, {0xA1, 'a'}, {0xA2, 'a'}, {0xA3, 'a'}, {0xA4, 'a'}, {0xA7, 'c'}, {0xA8, 'e'}, {0xA9, 'e'},
        {0xAA, 'e'}, {0xAB, 'e'}, {0xAC, 'i'}, {0xAD, 'i'}, {0xAE, 'i'}, {0xAF, 'i'}, {0xB1, 'n'}, {0xB2, 'o'},
        {0xB3, 'o'}, {0xB4, 'o'}, {0xB5, 'o'}, {0xB6, 'o'}, {0xB9, 'u'}, {0xBA, 'u'}, {0xBB, 'u'}, {0xBC, 'u'},
        {0x81, 'a'}, {0x89, 'e'}}};
    for (const auto& [b, c] : kLetters)
        if (b == next) return c;
    return 0;
}

}  // namespace

std::string keptName(const std::string& title) {
    std::string out;
    bool gap = false;
    // The limit is tested before each letter, and a letter may bring a "-" with it, so a name ends
    // at 49 characters at most. With "-troca99" added that is 57, still within the 64
    // validKeptName() allows.
    for (std::size_t i = 0; i < title.size() && out.size() < 48; ++i) {
        const auto c = static_cast<unsigned char>(title[i]);
        char plain = 0;
        if (std::isalnum(c)) plain = char(std::tolower(c));
        else if (c >= 0xC0 && i + 1 < title.size()) plain = plainLetter(c, static_cast<unsigned char>(title[i + 1]));
        if (plain) {
            // The "-" is written only when another letter follows, so a run such as " (" gives a
            // single one and none is left at either end.
            if (gap && !out.empty()) out += '-';
            out += plain;
            gap = false;
        } else {
            gap = true;
        }
        if (c >= 0xC0) ++i;  // a two-byte letter read whole (longer ones end up as gaps)
    }
    return out.empty() ? "biblia" : out;
}

bool validKeptName(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::vector<InstalledBible> listInstalled(const platform::Files& files, const std::string& dir) {
    std::vector<InstalledBible> out;
    if (dir.empty()) return out;
    if (files.exists(inUsePath(dir))) {
        const ResourceInfo info = headInfo(files, inUsePath(dir));
        out.push_back({kInUseId, info.title, info.language, true});
    }
    std::vector<InstalledBible> kept;
    for (const std::string& path : files.listFiles(dir + "/" + kKeptFolder)) {
        if (!path.ends_with(".xml")) continue;
        const std::string id = platform::Files::fileNameWithoutExtension(path);
        // Files with other names are left out of the list, since useKept() and removeBible() would
        // refuse their ids.
        if (!validKeptName(id)) continue;
        const ResourceInfo info = headInfo(files, path);
        kept.push_back({id, info.title.empty() ? id : info.title, info.language, false});
    }
    // Titles compare byte by byte, so an accented capital sorts after "Z"; equal titles keep the
    // order the folder gave. The Bible in use is already in `out` and stays first.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.title < b.title; });
    out.insert(out.end(), kept.begin(), kept.end());
    return out;
}

Result<std::string> putAside(platform::Files& files, const std::string& dir) {
    if (dir.empty() || !files.exists(inUsePath(dir))) return std::string();
    // The title is read while the file is still at its in-use path, as it decides the name it
    // moves to.
    const std::string id = keptName(headInfo(files, inUsePath(dir)).title);
    if (auto made = files.createDir(dir + "/" + kKeptFolder); !made) return Error{made.error()};
    if (auto moved = files.rename(inUsePath(dir), keptPath(dir, id)); !moved) return Error{moved.error()};
    return id;
}

Result<void> useKept(platform::Files& files, const std::string& dir, const std::string& id) {
    if (!validKeptName(id) || !files.exists(keptPath(dir, id))) return Error{"no installed Bible " + id};
    // The chosen one goes to a name of its own first, so that the one in use can take its name when both
    // carry the same title; a switch cut short leaves it listed under that name, never lost.
    std::string chosen = keptPath(dir, id + "-troca");
    // "almeida-1819" moves to "almeida-1819-troca", or to "almeida-1819-troca2" when an earlier
    // switch left the first name taken.
    for (int n = 2; files.exists(chosen) && n < 100; ++n) chosen = keptPath(dir, id + "-troca" + std::to_string(n));
    if (auto moved = files.rename(keptPath(dir, id), chosen); !moved) return moved;
    // If the one in use cannot move, the chosen one gets its old name back, and the error reported
    // is the first one.
    if (auto aside = putAside(files, dir); !aside) {
        (void)files.rename(chosen, keptPath(dir, id));
        return Error{aside.error()};
    }
    // The folder of the in-use path may not exist yet when no Bible has been in use there, and the
    // rename needs it.
    if (auto made = files.createDir(platform::Files::parentPath(inUsePath(dir))); !made) return made;
    return files.rename(chosen, inUsePath(dir));
}

Result<void> removeBible(platform::Files& files, const std::string& dir, const std::string& id) {
    // Tested first because "atual" also passes validKeptName() and would otherwise point into the
    // kept folder.
    if (id == kInUseId) return files.remove(inUsePath(dir));
    if (!validKeptName(id)) return Error{"no installed Bible " + id};
    return files.remove(keptPath(dir, id));
}

}  // namespace quorane::bible
