/*
 * Packs the data folder and the settings into one archive, and puts such an archive back. create()
 * lists the folder, streams the files through a hash into the archive, then adds the settings and,
 * last, a manifest of names, sizes and SHA-256 sums. restore() unpacks into a staging folder
 * beside the data, compares it with the manifest and decodes the known record files before the
 * folders are swapped, so an error up to that point leaves the data folder as it was.
 * recoverInterruptedRestore() settles a swap that was cut short, finding its folders by the same
 * suffixes.
 */
#include "core/backup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "core/records/record_file.h"
#include "platform/bounded_json.h"
#include "platform/work_names.h"

namespace quorane::backup {
namespace {

using nlohmann::json;
using platform::FileKind;

// Files pass through one buffer of this size in both directions, so memory use does not grow with
// a long sound file. When saving, a file of 600 KiB goes through as pieces of 256, 256 and 88 KiB.
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxManifestBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxSettingsBytes = 16u * 1024u * 1024u;

// The record files and the record class each holds.
const std::map<std::string, std::string> kRecordFiles = {
    {"Jejum.dat", "JejumManager"}, {"Oracao.dat", "MomentPray"}, {"Notas.dat", "ListaNotas"},
    {"Metas.dat", "ListaMetas"},   {"Livro.dat", "Lista"},       {"Manager.dat", "Geral"},
    {"relogio.dat", "RelogioList"}, {"Meditation.dat", "MomentMed"}, {"Leitura.dat", "Read"},
    {"Marcadores.dat", "ListaMarcadores"},
};

using platform::ArchiveCompression;
using platform::ArchiveEntryKind;

// A view of the string's own memory, not a copy: the string must outlive the use of the span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A temporary file's name: hidden, in the target's folder, short.

bool alreadyCompressed(std::string name) {
    // The cast to unsigned char matters for names with accented letters: tolower is undefined for
    // negative values other than EOF, and a plain char may be negative.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".mp3", ".ogg", ".jpg", ".jpeg", ".png", ".m4a", ".opus", ".zip"})
        if (name.ends_with(ext)) return true;
    return false;
}

// Removes trailing slashes but leaves "/" itself whole. restore() appends its suffixes straight to
// this path; with a slash left at the end, the staging folder would land inside the data folder
// instead of beside it.
std::string normalFolder(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// One item found by listData. The size is the one seen while listing; create() declares it in the
// archive entry and later holds the bytes it reads to it.
struct DataFile {
    std::string name;  // relative to the data folder, "/" separated
    std::uint64_t size = 0;
    bool folder = false;
    std::int64_t modified = 0;  // seconds since 1970 UTC, 0 when not known
};

Result<std::vector<DataFile>> listData(const platform::Files& files, const std::string& dir) {
    if (!files.dirExists(dir)) return Error{"the data folder " + dir + " does not exist"};
    auto tree = files.listTree(dir);
    if (!tree) return Error{tree.error()};
    std::vector<DataFile> out;
    for (const platform::TreeEntry& e : *tree) {
        // Links are not the user's data, and are never followed; nor is the app's own log.
        if (e.kind == FileKind::Folder) {
            // Folders are listed as items of their own, so that an empty one survives a backup and
            // restore. Their time is left at 0, and create() substitutes the newest file time.
            out.push_back({e.name, 0, true, 0});
            continue;
        }
        // The log is compared by its whole relative name, so just the one at the top of the data
        // folder is left out; the unfinished-work test looks at the last component, in whichever
        // folder the file lies.
        if (e.kind != FileKind::File || platform::isUnfinishedWorkName(platform::Files::fileName(e.name)) || e.name == "quorane.log")
            continue;
        out.push_back({e.name, e.size, false, e.modifiedSeconds});
    }
    return out;
}

Result<void> writeEntry(platform::ArchiveWriter& w, const std::string& name, const std::string& bytes,
                        std::int64_t modified) {
    // The entry declares its size before its content follows, so the text must be complete when
    // this is called.
    platform::ArchiveEntry e{name, ArchiveEntryKind::File, bytes.size(), modified};
    if (auto r = w.add(e, ArchiveCompression::Deflate); !r) return Error{"cannot write the backup: " + r.error()};
    if (auto r = w.write(bytesOf(bytes)); !r) return Error{"cannot write the backup: " + r.error()};
    return {};
}

}  // namespace

std::string settingsJson(const std::vector<platform::Settings::Entry>& settings) {
    json out = json::array();
    for (const auto& s : settings) {
        switch (s.type) {
            case platform::SettingType::Int: out.push_back({{"key", s.key}, {"type", "int"}, {"value", s.i}}); break;
            case platform::SettingType::Float: out.push_back({{"key", s.key}, {"type", "float"}, {"value", s.f}}); break;
            case platform::SettingType::String:
                out.push_back({{"key", s.key}, {"type", "string"}, {"value", s.s}});
                break;
        }
    }
    return out.dump(1);
}

// Reads back what settingsJson wrote. It is all or nothing: one entry with a missing key or a
// value that does not fit its type refuses the whole list, so a restore does not go on with half
// of the settings.
Result<std::vector<platform::Settings::Entry>> settingsFromJson(const std::string& text) {
    const auto parsed = platform::parseBoundedJson(text);
    if (!parsed || !parsed->is_array()) return Error{"the settings in the backup are not readable"};
    const json& in = *parsed;
    std::vector<platform::Settings::Entry> out;
    for (const json& s : in) {
        if (!s.is_object() || !s.contains("key") || !s["key"].is_string() || !s.contains("type") || !s.contains("value"))
            return Error{"the settings in the backup are not readable"};
        platform::Settings::Entry e;
        e.key = s["key"].get<std::string>();
        const std::string type = s["type"].is_string() ? s["type"].get<std::string>() : "";
        const json& v = s["value"];
        // An int must be a JSON integer, while a float below accepts a whole number too: the value
        // 2 is good for both types, 1.5 for "float" alone.
        if (type == "int" && v.is_number_integer()) {
            e.type = platform::SettingType::Int;
            e.i = v.get<int>();
        } else if (type == "float" && v.is_number()) {
            e.type = platform::SettingType::Float;
            e.f = v.get<float>();
        } else if (type == "string" && v.is_string()) {
            e.type = platform::SettingType::String;
            e.s = v.get<std::string>();
        } else {
            return Error{"the settings in the backup are not readable (" + e.key + ")"};
        }
        out.push_back(std::move(e));
    }
    return out;
}

Result<Summary> create(platform::Files& files, platform::Archives& archives, const std::string& dataDir,
                       const std::vector<platform::Settings::Entry>& settings, const std::string& archivePath,
                       const std::string& version, const std::string& created, Progress& progress) {
    const std::string dir = normalFolder(dataDir);
    auto list = listData(files, dir);
    if (!list) return Error{list.error()};
    const std::string target = files.fullPath(archivePath);
    if (files.dirExists(target)) return Error{archivePath + " is a folder"};
    // The data folder must never hold its own backup, whatever links lead there: the next backup would grow
    // with every copy.
    const std::string data = files.resolvedPath(dir), place = files.resolvedPath(target);
    // Tests whether the target's path starts with the data folder's. The added slash keeps
    // neighbours apart: with data in "/a/data", the target "/a/data/x.zip" is refused and
    // "/a/data-old/x.zip" is accepted. The root already ends in a slash and gets no second one.
    if (place.rfind(data == "/" ? data : data + "/", 0) == 0)
        return Error{"a backup cannot be saved inside the data folder"};
    // The archive goes to the file layer's atomic stream: an existing file at the path is replaced only by a
    // whole archive, and a backup that fails halfway leaves nothing behind.
    auto out = files.openWrite(target);
    if (!out) return Error{"cannot write " + archivePath + ": " + out.error()};

    std::uint64_t total = 0, done = 0;
    std::int64_t newest = 0;
    for (const auto& f : *list) {
        total += f.size;
        // The newest file time also stamps the folders, the settings and the manifest, which have
        // no time of their own here. It stays 0 when the folder holds no files.
        newest = std::max(newest, f.modified);
    }
    Summary summary;
    json manifest = {{"app", kApp}, {"format", kFormat}, {"version", version}, {"created", created}};
    json entries = json::array();
    {
        // The archive writer lives in this inner block, so it is gone before the stream underneath
        // it is committed. Each error return inside the block leaves before commit() is reached,
        // so the target is not replaced.
        auto opened = archives.openWrite(**out);
        if (!opened) return Error{"cannot write " + archivePath + ": " + opened.error()};
        platform::ArchiveWriter& w = **opened;
        std::vector<std::uint8_t> buffer(kChunk);
        for (const DataFile& f : *list) {
            if (progress.cancelled()) return Error{"cancelled"};
            const std::string name = std::string(kDataFolder) + f.name + (f.folder ? "/" : "");
            // Sounds and photos are compressed already: stored as they are, they cost no time.
            const platform::ArchiveEntry entry{name, f.folder ? ArchiveEntryKind::Folder : ArchiveEntryKind::File,
                                               f.size, f.folder ? newest : f.modified};
            if (auto r = w.add(entry, alreadyCompressed(f.name) ? ArchiveCompression::Store : ArchiveCompression::Deflate);
                !r)
                return Error{"cannot write the backup: " + r.error()};
            if (f.folder) continue;
            const std::string path = dir + "/" + f.name;
            auto in = files.openRead(path);
            if (!in) return Error{"cannot read " + path + ": " + in.error()};
            auto hash = archives.sha256();
            std::uint64_t left = f.size;
            while (left > 0) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
                std::size_t got = 0;
                // A read may deliver fewer bytes than asked for, so the piece is filled by
                // repeated reads; a read of 0 bytes means the file has ended.
                while (got < want) {
                    auto n = (*in)->read(std::span(buffer).subspan(got, want - got));
                    if (!n) return Error{"cannot read " + path + ": " + n.error()};
                    if (*n == 0) break;
                    got += *n;
                }
                // The entry has already declared f.size bytes, so a file that has become shorter
                // cannot be completed and the backup stops. Of a file that has grown, the first
                // f.size bytes are saved, and the hash covers exactly those.
                if (got != want) return Error{path + " changed while it was being saved; try again"};
                const auto piece = std::span<const std::uint8_t>(buffer).first(want);
                hash->add(piece);
                if (auto r = w.write(piece); !r) return Error{"cannot write the backup (is the disk full?): " + r.error()};
                left -= want;
                done += want;
                if (total > 0) progress.report(double(done) / double(total));
            }
            // Folders left the loop body earlier, so the manifest lists files alone. The hash was
            // taken from the same pieces that were written, without a second reading of the file.
            entries.push_back({{"name", name}, {"size", f.size}, {"sha256", hash->hex()}});
            ++summary.files;
            summary.bytes += f.size;
        }
        const std::string settingsText = settingsJson(settings);
        if (auto r = writeEntry(w, kSettingsName, settingsText, newest); !r) return Error{r.error()};
        entries.push_back({{"name", kSettingsName},
                           {"size", settingsText.size()},
                           {"sha256", platform::sha256Hex(archives, bytesOf(settingsText))}});
        // The manifest can be written only now, since the sums are known once the contents have
        // gone through. It has no entry for itself, and checkManifest() does not ask for one.
        manifest["files"] = entries;
        if (auto r = writeEntry(w, kManifestName, manifest.dump(1), newest); !r) return Error{r.error()};
        if (auto r = w.finish(); !r) return Error{"cannot write the backup (is the disk full?): " + r.error()};
    }
    // The commit comes after finish() has succeeded, because an archive without its closing part
    // must not replace an earlier backup at the same path.
    if (auto committed = (*out)->commit(); !committed) return Error{"cannot save " + target + ": " + committed.error()};
    progress.report(1);
    return summary;
}

namespace {

// A name inside the archive that stays inside the data folder: relative, no "." or ".." component, no empty one.
bool safeRelativeName(const std::string& name) {
    // A NUL is refused because a system call taking a C string would stop at it and open a
    // different, shorter name than the one checked here.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // The comparison includes the end of the string, so that a trailing slash gives an empty last
    // part and is refused: "a/b" yields "a" and "b", while "a/" yields "a" and an empty part.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// What unpack() found, for checkManifest() and restore() to judge. The file names are relative to
// the data folder, without the archive's prefix. The two flags tell an entry that is absent from
// one that is there but empty.
struct Unpacked {
    std::string manifest, settings;
    bool hasManifest = false, hasSettings = false;
    std::map<std::string, std::pair<std::uint64_t, std::string>> files;  // name -> size, sha256
    std::set<std::string> folders;
};

// Writes one file of the archive into the staging folder through the file layer's atomic stream, which
// also flushes it to the disk before the swap.
Result<void> unpackFile(platform::Files& files, platform::Archives& archives, platform::ArchiveReader& reader,
                        const std::string& to, std::vector<std::uint8_t>& buffer, Progress& progress,
                        std::pair<std::uint64_t, std::string>& sizeAndHash) {
    auto out = files.openWrite(to);
    if (!out) return Error{"cannot unpack the backup: " + out.error()};
    auto hash = archives.sha256();
    std::uint64_t size = 0;
    for (;;) {
        auto n = reader.read(buffer);
        if (!n) return Error{"the backup is damaged or cut short: " + n.error()};
        if (*n == 0) break;
        if (progress.cancelled()) return Error{"cancelled"};
        const auto bytes = std::span<const std::uint8_t>(buffer).first(*n);
        if (auto w = (*out)->write(bytes); !w)
            return Error{"cannot unpack the backup (is the disk full?): " + w.error()};
        hash->add(bytes);
        size += *n;
    }
    if (auto c = (*out)->commit(); !c) return Error{"cannot unpack the backup (is the disk full?): " + c.error()};
    // Size and sum are measured from the bytes unpacked, not taken from the entry's header, so the
    // manifest is later compared with what really went into the staging folder. They are set once
    // the file has been committed.
    sizeAndHash = {size, hash->hex()};
    return {};
}

// Goes through the archive in its stored order and writes below the staging folder. The manifest
// comes last in a backup made by create(), so contents cannot be compared while unpacking; names,
// kinds and duplicates are checked here, sizes and sums afterwards in checkManifest().
Result<void> unpack(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                    const std::string& staging, Progress& progress, Unpacked& out) {
    auto in = files.openRead(archivePath);
    if (!in) return Error{"cannot read " + archivePath + ": " + in.error()};
    auto opened = archives.openRead(**in);
    if (!opened) return Error{"cannot read " + archivePath + ": " + opened.error()};
    platform::ArchiveReader& reader = **opened;
    const std::uint64_t archiveSize = (*in)->size();
    std::vector<std::uint8_t> buffer(kChunk);
    for (;;) {
        auto next = reader.next();
        if (!next) return Error{"the backup is damaged or cut short: " + next.error()};
        if (!*next) break;
        if (progress.cancelled()) return Error{"cancelled"};
        const platform::ArchiveEntry& e = **next;
        const std::string& name = e.name;
        const auto type = e.kind;
        const bool inData = name.rfind(kDataFolder, 0) == 0;
        std::string rel = inData ? name.substr(std::strlen(kDataFolder)) : name;
        // create() ends folder names with a slash. It is taken off because safeRelativeName()
        // would refuse the empty part after it: "Sons/" becomes "Sons".
        if (type == ArchiveEntryKind::Folder && !rel.empty() && rel.back() == '/') rel.pop_back();
        if (name == kManifestName || name == kSettingsName) {
            if (type != ArchiveEntryKind::File) return Error{"the backup is damaged: " + name + " is not a file"};
            std::string& slot = name == kManifestName ? out.manifest : out.settings;
            bool& seen = name == kManifestName ? out.hasManifest : out.hasSettings;
            // Checked before reading, as the text of a second entry would otherwise be appended to
            // that of the first.
            if (seen) return Error{"the backup holds " + name + " twice"};
            seen = true;
            for (;;) {
                auto n = reader.read(buffer);
                if (!n) return Error{"the backup is damaged or cut short: " + n.error()};
                if (*n == 0) break;
                slot.append(reinterpret_cast<const char*>(buffer.data()), *n);
                // These two entries are gathered in memory, unlike the data files, so their length
                // is limited while they are read. The test follows each piece, so the text exceeds
                // 16 MiB by at most one buffer before the restore stops.
                if (slot.size() > std::max(kMaxManifestBytes, kMaxSettingsBytes))
                    return Error{"the backup is not one this app made (" + name + " is too large)"};
            }
            continue;
        }
        if (!inData || (type != ArchiveEntryKind::Folder && rel.empty()))
            return Error{"the backup is not one this app made: it holds \"" + name + "\""};
        if (type == ArchiveEntryKind::Folder && rel.empty()) continue;  // the data folder itself
        // This check has to stay ahead of the code below, which joins the name to the staging path
        // to create folders and files: a part ".." would lead out of the staging folder.
        if (!safeRelativeName(rel))
            return Error{"the backup holds a file named \"" + name + "\", which would be written outside the data folder"};
        if (type == ArchiveEntryKind::Folder) {
            if (auto made = files.createDir(staging + "/" + rel); !made)
                return Error{"cannot unpack the backup: " + made.error()};
            out.folders.insert(rel);
            continue;
        }
        if (type != ArchiveEntryKind::File)
            return Error{"the backup holds \"" + name + "\", which is not a plain file (a link or a device)"};
        // A second entry of the same name would replace the first file and its recorded sum,
        // leaving it to chance which of the two is restored.
        if (out.files.count(rel)) return Error{"the backup holds \"" + name + "\" twice"};
        const std::string to = staging + "/" + rel;
        // The parent folders are made here as well, so a file does not depend on its folder's
        // entry coming earlier in the archive, or being there at all.
        if (auto made = files.createDir(platform::Files::parentPath(to)); !made)
            return Error{"cannot unpack the backup: " + made.error()};
        std::pair<std::uint64_t, std::string> sizeAndHash;
        if (auto r = unpackFile(files, archives, reader, to, buffer, progress, sizeAndHash); !r) return r;
        out.files[rel] = std::move(sizeAndHash);
        const std::uint64_t read = reader.consumed();
        // Unpacking fills the first nine tenths of the progress: 30 of 120 MB consumed gives
        // 0.225. The cap and the test for zero keep the value in range when the sizes are odd or
        // not known.
        if (archiveSize > 0 && read > 0) progress.report(std::min(0.9, 0.9 * double(read) / double(archiveSize)));
    }
    return {};
}

// Compares the unpacked contents with the manifest in both directions: what is listed must be
// present with the same size and sum, and files or settings that are present must be listed.
Result<void> checkManifest(platform::Archives& archives, const Unpacked& u) {
    if (!u.hasManifest) return Error{"this is not a backup of this app (it has no manifest)"};
    const auto parsed = platform::parseBoundedJson(u.manifest);
    const json m = parsed ? *parsed : json();  // unreadable: as a manifest of no app
    if (!m.is_object() || m.value("app", std::string()) != kApp)
        return Error{"this is not a backup of this app (its manifest names another app)"};
    if (!m.contains("format") || !m["format"].is_number_integer() || m["format"].get<int>() != kFormat)
        return Error{"this backup was made by a version of the app that this one cannot read"};
    if (!m.contains("files") || !m["files"].is_array()) return Error{"the backup's manifest is damaged"};
    std::set<std::string> listed;
    for (const json& f : m["files"]) {
        // The size must be an unsigned number, since it is read as one below: -1 is refused here
        // instead of turning into a huge value.
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("size") ||
            !f["size"].is_number_unsigned() || !f.contains("sha256") || !f["sha256"].is_string())
            return Error{"the backup's manifest is damaged"};
        const std::string name = f["name"].get<std::string>();
        const auto size = f["size"].get<std::uint64_t>();
        const std::string hash = f["sha256"].get<std::string>();
        listed.insert(name);
        if (name == kSettingsName) {
            if (!u.hasSettings) return Error{"the backup is incomplete: " + name + " is missing"};
            if (u.settings.size() != size || platform::sha256Hex(archives, bytesOf(u.settings)) != hash)
                return Error{"the backup is damaged: " + name + " does not match its checksum"};
            continue;
        }
        if (name.rfind(kDataFolder, 0) != 0) return Error{"the backup's manifest is damaged"};
        const auto it = u.files.find(name.substr(std::strlen(kDataFolder)));
        if (it == u.files.end()) return Error{"the backup is incomplete: " + name + " is missing"};
        if (it->second.first != size || it->second.second != hash)
            return Error{"the backup is damaged: " + name + " does not match its checksum"};
    }
    // The other direction: without this, a file added to the archive later would reach the data
    // folder without having been compared with a sum.
    for (const auto& [rel, info] : u.files)
        if (!listed.count(kDataFolder + rel)) return Error{"the backup holds data/" + rel + ", which its manifest does not list"};
    if (u.hasSettings && !listed.count(kSettingsName))
        return Error{"the backup holds settings that its manifest does not list"};
    return {};
}

}  // namespace

// Puts a backup in place of the data folder. Everything that can refuse the backup comes before
// the swap: unpacking, manifest, records, settings. The settings are not applied here but handed
// back in the summary, for the caller to store. afterStep may be empty; otherwise it is called as
// the checks and the two moves are done.
Result<Summary> restore(platform::Files& files, platform::Archives& archives, const std::string& archivePath, const std::string& dataDir,
                        platform::Serializer& serializer, Progress& progress,
                        const std::function<void(Step)>& afterStep) {
    const std::string data = files.fullPath(normalFolder(dataDir));
    const std::string staging = data + kStagingSuffix;
    const std::string aside = data + kAsideSuffix;
    if (!files.exists(archivePath)) return Error{"cannot read " + archivePath + ": not a file"};
    (void)files.removeTree(staging);
    // Leftovers of an earlier attempt are removed just before, because the staging folder becomes
    // the data folder as a whole, including files that this backup did not bring and u.files does
    // not know.
    if (auto made = files.createDir(staging); !made)
        return Error{"cannot prepare the restore beside " + data + ": " + made.error()};
    // Removes the staging folder on every way out from here on, early error returns included.
    // After a successful swap the folder has already moved into place under the data folder's
    // name, so the staging path no longer leads to it.
    struct Cleanup {
        platform::Files& files;
        std::string path;
        ~Cleanup() { (void)files.removeTree(path); }
    } cleanup{files, staging};

    Unpacked u;
    if (auto r = unpack(files, archives, archivePath, staging, progress, u); !r) return Error{r.error()};
    if (auto r = checkManifest(archives, u); !r) return Error{r.error()};
    Summary summary;
    for (const auto& [rel, info] : u.files) {
        ++summary.files;
        summary.bytes += info.first;
        const auto record = kRecordFiles.find(rel);
        if (record == kRecordFiles.end()) continue;
        // A matching sum proves that the bytes are those of the backup, not that they can be read
        // as a record. So known record files are decoded as a trial, and the class must fit the
        // name: a "Notas.dat" holding a "MomentPray" is refused while the old data is still in
        // place.
        auto bytes = files.readAll(staging + "/" + rel);
        if (!bytes) return Error{"the backup's " + rel + " cannot be read: " + bytes.error()};
        auto decoded = decodeRecord(serializer, *bytes);
        if (!decoded) return Error{"the backup's " + rel + " cannot be read: " + decoded.error()};
        if (recordClassName(*decoded) != record->second)
            return Error{"the backup's " + rel + " holds a " + recordClassName(*decoded) + " record, not a " + record->second};
    }
    if (u.hasSettings) {
        // Parsed ahead of the swap, so that unreadable settings stop the restore before the data
        // folder has changed.
        auto settings = settingsFromJson(u.settings);
        if (!settings) return Error{settings.error()};
        summary.settings = std::move(*settings);
    }
    progress.report(0.95);
    if (afterStep) afterStep(Step::Checked);

    // The swap: the old folder aside, the new one in, the old one gone.
    auto swapped = files.swapFolder(staging, data, aside, [&](platform::SwapStep step) {
        // Translates the file layer's two swap steps into this module's own, so callers of
        // restore() see one sequence: Checked, MovedAside, MovedIn.
        if (afterStep) afterStep(step == platform::SwapStep::MovedAside ? Step::MovedAside : Step::MovedIn);
    });
    if (!swapped) return Error{"cannot put the restored data in place: " + swapped.error()};
    progress.report(1);
    return summary;
}

// Finishes or undoes a swap that was cut short, and returns a sentence about it, or an empty
// string when there was nothing to do. It must be given the same data folder as restore(), since
// the staging and aside names are derived from it.
std::string recoverInterruptedRestore(platform::Files& files, const std::string& dataDir) {
    const std::string data = files.fullPath(normalFolder(dataDir));
    auto did = files.recoverFolderSwap(data + kStagingSuffix, data, data + kAsideSuffix);
    if (!did) return "a restore stopped halfway; the data set aside cannot be put back: " + did.error();
    switch (*did) {
        case platform::SwapRecovery::Nothing:
            return "";
        case platform::SwapRecovery::PutBack:
            return "a restore stopped halfway: the data from before it is back in place";
        case platform::SwapRecovery::Completed:
            return "a restore was completed; the data from before it is removed";
        case platform::SwapRecovery::Abandoned:
            return "a restore stopped before it changed anything; its unpacked files are removed";
    }
    return "";
}

}  // namespace quorane::backup
