// Writing a backup: every file of the data folder, the settings and the manifest, into one zip written
// through the file layer's atomic stream.
#include <algorithm>
#include <cctype>
#include <exception>

#include "core/backup.h"
#include "core/backup_parts.h"
#include "platform/work_names.h"

namespace quorane::backup {
namespace {

using namespace parts;
using platform::ArchiveCompression;
using platform::ArchiveEntryKind;
using platform::FileKind;

bool alreadyCompressed(std::string name) {
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".mp3", ".ogg", ".jpg", ".jpeg", ".png", ".m4a", ".opus", ".zip"})
        if (name.ends_with(ext)) return true;
    return false;
}

struct DataFile {
    std::string name;  // relative to the data folder, "/" separated
    std::uint64_t size = 0;
    bool folder = false;
    std::int64_t modified = 0;  // seconds since 1970 UTC, 0 when not known
};

// What a name looks like in a message: as it is, or with "?" for what is not text.
std::string shown(std::string name) {
    if (validUtf8(name)) return name;
    for (char& c : name)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return name;
}

Result<std::vector<DataFile>> listData(const platform::Files& files, const std::string& dir) {
    if (!files.dirExists(dir)) return Error{"the data folder " + dir + " does not exist"};
    auto tree = files.listTree(dir);
    if (!tree) return Error{tree.error()};
    std::vector<DataFile> out;
    for (const platform::TreeEntry& e : *tree) {
        if (isOwnWorkName(e.name)) continue;
        const std::string path = dir + "/" + e.name;
        switch (e.kind) {
            case FileKind::Folder: out.push_back({e.name, 0, true, 0}); break;
            case FileKind::File: out.push_back({e.name, e.size, false, e.modifiedSeconds}); break;
            case FileKind::Link: {
                // A file kept elsewhere through a link is the user's data as much as one kept here: its bytes go
                // in. A link to a folder or to nothing cannot be taken whole, and is said.
                if (files.exists(path)) {
                    auto in = files.openRead(path);
                    if (!in) return Error{"cannot read " + path + ": " + in.error()};
                    out.push_back({e.name, (*in)->size(), false, 0});
                } else if (files.dirExists(path)) {
                    return Error{"the data folder holds a link to a folder (" + shown(e.name) +
                                 "), which a backup does not follow; move that folder into the data folder, then "
                                 "back up again"};
                } else {
                    return Error{"the data folder holds a link that leads to no file (" + shown(e.name) +
                                 "); remove it, then back up again"};
                }
                break;
            }
            default:
                return Error{"the data folder holds a device or a pipe, not a plain file (" + shown(e.name) +
                             "); remove it, then back up again"};
        }
    }
    return out;
}

Result<void> writeEntry(platform::ArchiveWriter& w, const std::string& name, const std::string& bytes,
                        std::int64_t modified) {
    platform::ArchiveEntry e{name, ArchiveEntryKind::File, bytes.size(), modified};
    if (auto r = w.add(e, ArchiveCompression::Deflate); !r) return Error{"cannot write the backup: " + r.error()};
    if (auto r = w.write(bytesOf(bytes)); !r) return Error{"cannot write the backup: " + r.error()};
    return {};
}

// Copies one file of the data folder into the archive, and gives its SHA-256.
Result<std::string> copyInto(platform::Files& files, platform::Archives& archives, platform::ArchiveWriter& w,
                             const std::string& path, std::uint64_t size, std::vector<std::uint8_t>& buffer,
                             const std::function<void(std::uint64_t)>& copied) {
    auto in = files.openRead(path);
    if (!in) return Error{"cannot read " + path + ": " + in.error()};
    auto hash = archives.sha256();
    std::uint64_t left = size;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
        std::size_t got = 0;
        while (got < want) {
            auto n = (*in)->read(std::span(buffer).subspan(got, want - got));
            if (!n) return Error{"cannot read " + path + ": " + n.error()};
            if (*n == 0) break;
            got += *n;
        }
        if (got != want) return Error{path + " changed while it was being saved; try again"};
        const auto piece = std::span<const std::uint8_t>(buffer).first(want);
        hash->add(piece);
        if (auto r = w.write(piece); !r) return Error{"cannot write the backup (is the disk full?): " + r.error()};
        left -= want;
        copied(want);
    }
    return hash->hex();
}

Result<Summary> write(platform::Files& files, platform::Archives& archives, const std::string& dir,
                      const std::vector<platform::Settings::Entry>& settings, const std::string& archivePath,
                      const std::string& version, const std::string& created, Progress& progress,
                      const std::string& installDir) {
    auto list = listData(files, dir);
    if (!list) return Error{list.error()};
    const std::string target = files.fullPath(archivePath);
    if (files.dirExists(target)) return Error{archivePath + " is a folder"};
    // The data folder must never hold its own backup, whatever links lead there: the next backup would grow
    // with every copy.
    const std::string data = files.resolvedPath(dir), place = files.resolvedPath(target);
    if (place.rfind(data == "/" ? data : data + "/", 0) == 0)
        return Error{"a backup cannot be saved inside the data folder"};
    // The archive goes to the file layer's atomic stream: an existing file at the path is replaced only by a
    // whole archive, and a backup that fails halfway leaves nothing behind. Where the archive waits meanwhile
    // is noted in the data folder, so that the next start removes it should the app stop before the end.
    auto out = files.openWrite(target);
    if (!out) return Error{"cannot write " + archivePath + ": " + out.error()};
    const std::string note = dir + "/" + kBackupNoteName;
    const std::string pending = (*out)->pendingPath();
    if (!pending.empty()) (void)files.writeAll(note, bytesOf(pending));
    struct Forget {
        platform::Files& files;
        std::string note;
        bool noted;
        ~Forget() {
            if (noted) (void)files.remove(note);
        }
    } forget{files, note, !pending.empty()};

    std::uint64_t total = 0, done = 0;
    std::int64_t newest = 0;
    for (const auto& f : *list) {
        total += f.size;
        newest = std::max(newest, f.modified);
    }
    Summary summary;
    std::vector<ManifestFile> listed;
    {
        auto opened = archives.openWrite(**out);
        if (!opened) return Error{"cannot write " + archivePath + ": " + opened.error()};
        platform::ArchiveWriter& w = **opened;
        std::vector<std::uint8_t> buffer(kChunk);
        for (const DataFile& f : *list) {
            if (progress.cancelled()) return Error{"cancelled"};
            const std::string name = std::string(kDataFolder) + f.name + (f.folder ? "/" : "");
            // Sounds and photos are compressed already: stored as they are, they cost no time.
            const platform::ArchiveEntry entry{name, f.folder ? ArchiveEntryKind::Folder : ArchiveEntryKind::File,
                                               f.size, f.folder || f.modified == 0 ? newest : f.modified};
            if (auto r = w.add(entry, alreadyCompressed(f.name) ? ArchiveCompression::Store : ArchiveCompression::Deflate);
                !r)
                return Error{"cannot write the backup (" + shown(f.name) + "): " + r.error()};
            if (f.folder) continue;
            auto hash = copyInto(files, archives, w, dir + "/" + f.name, f.size, buffer, [&](std::uint64_t n) {
                done += n;
                if (total > 0) progress.report(double(done) / double(total));
            });
            if (!hash) return Error{hash.error()};
            listed.push_back({name, f.size, *hash});
            ++summary.files;
            summary.bytes += f.size;
        }
        for (const std::string& rel : installedBibles(files, installDir)) {
            if (progress.cancelled()) return Error{"cancelled"};
            const std::string path = installDir + "/" + rel;
            const platform::FileInfo info = files.info(path);
            if (info.kind != FileKind::File || info.size > kMaxBibleBytes) continue;
            const std::string name = std::string(kBiblesFolder) + rel;
            if (auto r = w.add({name, ArchiveEntryKind::File, info.size, newest}, ArchiveCompression::Deflate); !r)
                return Error{"cannot write the backup: " + r.error()};
            auto hash = copyInto(files, archives, w, path, info.size, buffer, [](std::uint64_t) {});
            if (!hash) return Error{hash.error()};
            listed.push_back({name, info.size, *hash});
            ++summary.bibles;
        }
        const std::string settingsText = settingsJson(settings);
        if (auto r = writeEntry(w, kSettingsName, settingsText, newest); !r) return Error{r.error()};
        listed.push_back({kSettingsName, settingsText.size(), platform::sha256Hex(archives, bytesOf(settingsText))});
        if (auto r = writeEntry(w, kManifestName, manifestText(version, created, listed), newest); !r)
            return Error{r.error()};
        if (auto r = w.finish(); !r) return Error{"cannot write the backup (is the disk full?): " + r.error()};
    }
    if (auto committed = (*out)->commit(); !committed) return Error{"cannot save " + target + ": " + committed.error()};
    progress.report(1);
    return summary;
}

}  // namespace

Result<Summary> create(platform::Files& files, platform::Archives& archives, const std::string& dataDir,
                       const std::vector<platform::Settings::Entry>& settings, const std::string& archivePath,
                       const std::string& version, const std::string& created, Progress& progress,
                       const std::string& installDir) {
    // Whatever goes wrong ends the backup with a message, and its unfinished archive goes with it.
    try {
        return write(files, archives, normalFolder(dataDir), settings, archivePath, version, created, progress,
                     installDir);
    } catch (const std::exception& e) {
        return Error{std::string("cannot write the backup: ") + e.what()};
    }
}

std::string sweepInterruptedBackup(platform::Files& files, const std::string& dataDir, bool held) {
    const std::string note = normalFolder(dataDir) + "/" + kBackupNoteName;
    if (!files.exists(note) || files.info(note).size > 4096) return "";
    if (!held) return "what a backup cut short may have left is kept: the data folder cannot be locked (" + note + ")";
    const auto bytes = files.readAll(note);
    std::string did;
    if (bytes) {
        const std::string pending(bytes->begin(), bytes->end());
        // Only what the file layer names its own unfinished files, and only a plain file.
        if (platform::isUnfinishedWorkName(platform::Files::fileName(pending)) &&
            files.info(pending).kind == platform::FileKind::File && files.remove(pending))
            did = "removed what a backup cut short left: " + pending;
    }
    (void)files.remove(note);
    return did;
}

}  // namespace quorane::backup
