// Reading a backup for a restore: a first reading that checks the archive whole (names, kinds, sizes, the
// manifest, the room on the disk) without unpacking anything, then the unpacking, each entry bounded by the
// size its manifest gives, and the check of every record file.
#include <cstring>
#include <set>

#include "core/backup.h"
#include "core/backup_reader.h"
#include "core/records/record_file.h"

namespace quorane::backup::parts {
namespace {

using platform::ArchiveEntryKind;

// A name inside the archive that stays inside the data folder: relative, no "." or ".." component, no empty one.
bool safeRelativeName(const std::string& name) {
    // Besides a leading slash, an embedded NUL is refused, because a system call that takes a C
    // string would stop at it and act on a shorter name than the one checked here.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "Fotos/" the second turn
    // starts at 6, the size, finds an empty part and refuses the name. "a/b" ends with start at 4,
    // past its size of 3.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Rounds up to whole units of 1048576 bytes, so 1 byte reads "1 MB" and 1048577 bytes read "2 MB";
// only zero gives "0 MB".
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; }

}  // namespace

// Decides from the entry's name and kind alone, without touching the disk. The tests run from the
// exact names to the Bibles and then to the data folder, and whatever matches none of them is an
// error, so a new sort of entry stays refused until it gets a branch here.
Result<Placed> place(const platform::ArchiveEntry& e) {
    const std::string& name = e.name;
    if (name == kManifestName || name == kSettingsName) {
        if (e.kind != ArchiveEntryKind::File) return Error{"the backup is damaged: " + name + " is not a file"};
        return Placed{name == kManifestName ? Placed::Manifest : Placed::Settings, ""};
    }
    if (name.rfind(kBiblesFolder, 0) == 0) {
        // Only the installed Bibles' own names: nothing else can come in with them.
        std::string rel = name.substr(std::strlen(kBiblesFolder));
        if (e.kind == ArchiveEntryKind::Folder) {
            // Folder entries may come with or without a closing slash: "text/" and "text" must
            // give the same name to isBibleFolder. An empty rest is the Bibles' own top folder.
            if (!rel.empty() && rel.back() == '/') rel.pop_back();
            if (rel.empty() || isBibleFolder(rel)) return Placed{Placed::BibleFolder, rel};
        } else if (e.kind == ArchiveEntryKind::File && isBibleName(rel)) {
            return Placed{Placed::Bible, rel};
        }
        // Also reached by a link or a device that bears an installed Bible's name, since the
        // branch above wants a plain file.
        return Error{"the backup is not one this app made: it holds \"" + name + "\""};
    }
    const bool inData = name.rfind(kDataFolder, 0) == 0;
    std::string rel = inData ? name.substr(std::strlen(kDataFolder)) : name;
    // Only a folder loses its slash, and only one: a file entry ending in "/" or a folder ending
    // in "//" keeps an empty last part, which safeRelativeName refuses.
    if (e.kind == ArchiveEntryKind::Folder && !rel.empty() && rel.back() == '/') rel.pop_back();
    if (!inData || (e.kind != ArchiveEntryKind::Folder && rel.empty()))
        return Error{"the backup is not one this app made: it holds \"" + name + "\""};
    // Must come before the name check, which would refuse the empty name that the data folder's
    // own entry leaves.
    if (e.kind == ArchiveEntryKind::Folder && rel.empty()) return Placed{Placed::Root, ""};
    if (!safeRelativeName(rel))
        return Error{"the backup holds a file named \"" + name + "\", which would be written outside the data folder"};
    if (e.kind == ArchiveEntryKind::Folder) return Placed{Placed::Folder, rel};
    if (e.kind != ArchiveEntryKind::File)
        return Error{"the backup holds \"" + name + "\", which is not a plain file (a link or a device)"};
    return Placed{Placed::File, rel};
}

namespace {

// Reads the small entry being read (the manifest, the settings) whole, within `limit`.
Result<std::string> readSmall(platform::ArchiveReader& reader, const std::string& name, std::size_t limit,
                              std::vector<std::uint8_t>& buffer) {
    std::string text;
    for (;;) {
        auto n = reader.read(buffer);
        if (!n) return Error{"the backup is damaged or cut short: " + n.error()};
        if (*n == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer.data()), *n);
        // Counted on the bytes really read, not on the size the entry claims. A text of exactly
        // the limit passes, and memory never holds more than one buffer beyond it.
        if (text.size() > limit) return Error{"the backup is not one this app made (" + name + " is too large)"};
    }
}

// Every file and folder has a place of the right kind: no folder (nor a file under one) where a record file
// belongs, no file where a media folder belongs, no name that is both a file and a folder.
Result<void> checkKinds(const std::map<std::string, std::uint64_t>& declared, const std::set<std::string>& folders) {
    for (const std::string& f : folders)
        if (recordFiles().count(f)) return Error{"the backup holds a folder where the record file " + f + " belongs"};
    for (const auto& [rel, size] : declared) {
        if (isMediaFolder(rel)) return Error{"the backup holds a file where the folder " + rel + " belongs"};
        // Walks the parents from the top: "Fotos/Livro/a.jpg" tries "Fotos", then "Fotos/Livro".
        // This finds a parent that is only implied by a file's path and has no folder entry of its
        // own, such as "Notas.dat" in "Notas.dat/x".
        for (auto slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
            const std::string parent = rel.substr(0, slash);
            if (recordFiles().count(parent))
                return Error{"the backup holds a folder where the record file " + parent + " belongs"};
            if (declared.count(parent)) return Error{"the backup holds " + parent + " both as a file and as a folder"};
        }
    }
    return {};
}

}  // namespace

// One pass sorts the entries into maps, keeping only the manifest's and the settings' text. The
// comparison waits until the pass ends, so the manifest may stand anywhere in the archive. Files
// and Bibles are compared by name and size here; their contents are checked against the checksums
// in unpack, which works from the plan returned.
Result<Plan> survey(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                    const std::string& roomAt, Progress& progress) {
    auto in = files.openRead(archivePath);
    if (!in) return Error{"cannot read " + archivePath + ": " + in.error()};
    auto opened = archives.openRead(**in);
    if (!opened) return Error{"cannot read " + archivePath + ": " + opened.error()};
    platform::ArchiveReader& reader = **opened;
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::string manifest;
    bool hasManifest = false;
    Plan plan;
    std::map<std::string, std::uint64_t> declared;  // as the archive's own records give them; 0 when not known
    std::map<std::string, std::uint64_t> bibles;    // the same, for the installed Bibles
    std::set<std::string> folders;
    std::size_t entries = 0;
    for (;;) {
        auto next = reader.next();
        if (!next) return Error{"the backup is damaged or cut short: " + next.error()};
        // A reading that succeeds but gives no entry is the end of the archive, unlike the error
        // above.
        if (!*next) break;
        if (progress.cancelled()) return Error{"cancelled"};
        // Every entry counts, folders and the manifest included: number 100000 is still taken and
        // number 100001 stops the reading, which also bounds the maps filled below.
        if (++entries > kMaxEntries)
            return Error{"the backup is not one this app made: it holds more than " + std::to_string(kMaxEntries) +
                         " entries"};
        auto placed = place(**next);
        if (!placed) return Error{placed.error()};
        const std::string& name = (*next)->name;
        // Where names are text, a name that is not is refused: turned into text it could become another
        // file's name, or lose what leads to it.
        if (!files.keepsNameBytes() && !validUtf8(name))
            return Error{"the backup holds a name that is not UTF-8 text (" + readable(name) +
                         "), which the files here cannot keep"};
        switch (placed->kind) {
            case Placed::Manifest:
            case Placed::Settings: {
                // One flag for each of the two texts. Without the refusal, a second entry of the
                // same name would silently replace the text already read.
                bool& seen = placed->kind == Placed::Manifest ? hasManifest : plan.hasSettings;
                if (seen) return Error{"the backup holds " + name + " twice"};
                seen = true;
                // Read now, while the reader stands on this entry; the next turn of the loop moves
                // it on.
                auto text = readSmall(reader, name,
                                      placed->kind == Placed::Manifest ? kMaxManifestBytes : kMaxSettingsBytes, buffer);
                if (!text) return Error{text.error()};
                (placed->kind == Placed::Manifest ? manifest : plan.settingsText) = std::move(*text);
                break;
            }
            case Placed::Root:
            case Placed::BibleFolder: break;
            case Placed::Bible:
                if (bibles.count(placed->rel)) return Error{"the backup holds \"" + name + "\" twice"};
                bibles[placed->rel] = (*next)->size;
                break;
            // A folder named twice does no harm and merges in the set, while a file or a Bible
            // named twice is refused, as its content would be ambiguous.
            case Placed::Folder: folders.insert(placed->rel); break;
            case Placed::File:
                if (declared.count(placed->rel)) return Error{"the backup holds \"" + name + "\" twice"};
                declared[placed->rel] = (*next)->size;
                break;
        }
    }
    // Run only after the last entry, since a file may come before or after the one it conflicts
    // with.
    if (auto kinds = checkKinds(declared, folders); !kinds) return Error{kinds.error()};

    if (!hasManifest) return Error{"this is not a backup of this app (it has no manifest)"};
    auto listed = manifestFiles(manifest);
    if (!listed) return Error{listed.error()};
    bool settingsListed = false;
    for (const ManifestFile& f : *listed) {
        if (f.name == kSettingsName) {
            if (!plan.hasSettings) return Error{"the backup is incomplete: " + f.name + " is missing"};
            // The settings are already in memory, so their checksum can be settled here, before
            // they are parsed below.
            if (plan.settingsText.size() != f.size || platform::sha256Hex(archives, bytesOf(plan.settingsText)) != f.sha256)
                return Error{"the backup is damaged: " + f.name + " does not match its checksum"};
            settingsListed = true;
            continue;
        }
        if (f.name.rfind(kBiblesFolder, 0) == 0) {
            const std::string rel = f.name.substr(std::strlen(kBiblesFolder));
            const auto it = bibles.find(rel);
            if (it == bibles.end()) return Error{"the backup is incomplete: " + f.name + " is missing"};
            // A size of 0 means the archive did not tell, so the manifest's stands: 0 against 500
            // passes, 400 against 500 does not. A Bible listed twice ends here too.
            if ((it->second != 0 && it->second != f.size) || plan.bibles.count(rel))
                return Error{"the backup is damaged: " + f.name + " does not match its checksum (its size differs)"};
            if (f.size > kMaxBibleBytes)
                return Error{"the backup is damaged: its " + f.name + " is larger than a Bible can be (" +
                             megabytes(f.size) + ")"};
            plan.bibles[rel] = {f.size, f.sha256};
            plan.bibleBytes += f.size;
            continue;
        }
        if (f.name.rfind(kDataFolder, 0) != 0) return Error{"the backup's manifest is damaged"};
        const std::string rel = f.name.substr(std::strlen(kDataFolder));
        // The lookup also guards the manifest's names: `declared` holds only names that passed
        // place(), so a listed path that leads out of the data folder finds no match.
        const auto it = declared.find(rel);
        if (it == declared.end()) return Error{"the backup is incomplete: " + f.name + " is missing"};
        if (it->second != 0 && it->second != f.size)
            return Error{"the backup is damaged: " + f.name + " does not match its checksum (its size differs)"};
        // Only record files have a limit of their own, as they are read whole; photos and sounds
        // are bounded by the free space alone.
        if (recordFiles().count(rel) && f.size > kMaxRecordBytes)
            return Error{"the backup is damaged: its " + rel + " is larger than a record file can be (" +
                         megabytes(f.size) + ")"};
        // A second listing would replace the first checksum and count the file's bytes twice in
        // the room needed.
        if (plan.files.count(rel)) return Error{"the backup's manifest is damaged"};
        plan.files[rel] = {f.size, f.sha256};
        plan.bytes += f.size;
    }
    // The other direction of the comparison: a file the manifest does not list has no checksum to
    // be held to, so its presence refuses the whole backup.
    for (const auto& [rel, size] : declared)
        if (!plan.files.count(rel)) return Error{"the backup holds data/" + rel + ", which its manifest does not list"};
    for (const auto& [rel, size] : bibles)
        if (!plan.bibles.count(rel))
            return Error{"the backup holds " + std::string(kBiblesFolder) + rel + ", which its manifest does not list"};
    if (plan.hasSettings && !settingsListed) return Error{"the backup holds settings that its manifest does not list"};
    // The set hands the folders over sorted, so a parent precedes what lies in it: "Fotos" comes
    // before "Fotos/Livro".
    plan.folders.assign(folders.begin(), folders.end());

    // The unpacked copy lies beside the data folder, on its disk, until the old one goes.
    const std::uint64_t needed = plan.bytes + plan.bibleBytes + kFreeMargin;
    // When the free space cannot be told, the check is skipped and the restore goes on. Otherwise
    // 100 MB of files need 116 MB with the margin, and 110 MB free is refused.
    if (const auto free = files.freeSpace(roomAt); free && needed > *free)
        return Error{"there is not enough free space on the disk for this backup: it needs " + megabytes(needed) +
                     ", and " + megabytes(*free) + " are free"};
    // Parsed before anything is unpacked, so settings that cannot be understood stop the restore
    // while the data folder is still untouched.
    if (plan.hasSettings) {
        auto settings = settingsFromJson(plan.settingsText);
        if (!settings) return Error{settings.error()};
        plan.settings = std::move(*settings);
    }
    return plan;
}

}  // namespace quorane::backup::parts
