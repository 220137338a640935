// A backup unpacked for a restore, once the first reading has checked it whole: each entry bounded by the
// size its manifest gives, and every record file checked.
#include <cstring>
#include <set>

#include "core/backup.h"
#include "core/backup_reader.h"
#include "core/records/record_file.h"

namespace quorane::backup::parts {
namespace {

// Writes one file of the archive into the staging folder through the file layer's atomic stream, which also
// flushes it to the disk before the swap; no more than `expected` bytes are ever taken from the archive.
Result<void> unpackFile(platform::Files& files, platform::Archives& archives, platform::ArchiveReader& reader,
                        const std::string& to, const std::string& name,
                        const std::pair<std::uint64_t, std::string>& expected, std::vector<std::uint8_t>& buffer,
                        Progress& progress) {
    auto out = files.openWrite(to);
    if (!out) return Error{"cannot unpack the backup: " + out.error()};
    auto hash = archives.sha256();
    std::uint64_t size = 0;
    for (;;) {
        // One byte more than the file should have is enough to see that it has more.
        const std::uint64_t room = expected.first - size + 1;
        auto n = reader.read(std::span(buffer).first(std::size_t(std::min<std::uint64_t>(buffer.size(), room))));
        if (!n) return Error{"the backup is damaged or cut short: " + n.error()};
        if (*n == 0) break;
        if (progress.cancelled()) return Error{"cancelled"};
        size += *n;
        if (size > expected.first)
            return Error{"the backup is damaged: " + name + " does not match its checksum (it holds more than its "
                         "manifest says)"};
        const auto bytes = std::span<const std::uint8_t>(buffer).first(*n);
        if (auto w = (*out)->write(bytes); !w) return Error{"cannot unpack the backup (is the disk full?): " + w.error()};
        hash->add(bytes);
    }
    if (size != expected.first || hash->hex() != expected.second)
        return Error{"the backup is damaged: " + name + " does not match its checksum"};
    if (auto c = (*out)->commit(); !c) return Error{"cannot unpack the backup (is the disk full?): " + c.error()};
    return {};
}

}  // namespace

Result<void> unpack(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                    const std::string& staging, const Plan& plan, Progress& progress) {
    auto in = files.openRead(archivePath);
    if (!in) return Error{"cannot read " + archivePath + ": " + in.error()};
    auto opened = archives.openRead(**in);
    if (!opened) return Error{"cannot read " + archivePath + ": " + opened.error()};
    platform::ArchiveReader& reader = **opened;
    const std::uint64_t archiveSize = (*in)->size();
    std::vector<std::uint8_t> buffer(kChunk);
    const std::set<std::string> folders(plan.folders.begin(), plan.folders.end());
    for (;;) {
        auto next = reader.next();
        if (!next) return Error{"the backup is damaged or cut short: " + next.error()};
        if (!*next) break;
        if (progress.cancelled()) return Error{"cancelled"};
        auto placed = place(**next);
        if (!placed) return Error{placed.error()};
        if (placed->kind == Placed::Folder) {
            if (!folders.count(placed->rel)) return Error{"the backup changed while it was being read"};
            if (auto made = files.createDir(staging + "/" + placed->rel); !made)
                return Error{"cannot unpack the backup: " + made.error()};
            continue;
        }
        if (placed->kind != Placed::File && placed->kind != Placed::Bible) continue;
        // An installed Bible travels inside the new data folder, and is installed once that is in place.
        const bool bible = placed->kind == Placed::Bible;
        const auto& expectedIn = bible ? plan.bibles : plan.files;
        const auto expected = expectedIn.find(placed->rel);
        if (expected == expectedIn.end()) return Error{"the backup changed while it was being read"};
        std::string to = staging + "/";
        if (bible) to.append(kPendingBiblesName).append("/");
        to += placed->rel;
        if (auto made = files.createDir(platform::Files::parentPath(to)); !made)
            return Error{"cannot unpack the backup: " + made.error()};
        if (auto r = unpackFile(files, archives, reader, to, (*next)->name, expected->second, buffer, progress); !r)
            return r;
        const std::uint64_t read = reader.consumed();
        if (archiveSize > 0 && read > 0) progress.report(std::min(0.9, 0.9 * double(read) / double(archiveSize)));
    }
    for (const auto& [rel, info] : plan.files)
        if (!files.exists(staging + "/" + rel)) return Error{"the backup is incomplete: data/" + rel + " is missing"};
    return {};
}

Result<void> checkRecords(platform::Files& files, platform::Serializer& serializer, const std::string& staging,
                          const Plan& plan) {
    for (const auto& [rel, info] : plan.files) {
        const auto record = recordFiles().find(rel);
        if (record == recordFiles().end()) continue;
        auto bytes = files.readAll(staging + "/" + rel);
        if (!bytes) return Error{"the backup's " + rel + " cannot be read: " + bytes.error()};
        auto decoded = decodeRecord(serializer, *bytes);
        if (!decoded) return Error{"the backup's " + rel + " cannot be read: " + decoded.error()};
        if (recordClassName(*decoded) != record->second)
            return Error{"the backup's " + rel + " holds a " + recordClassName(*decoded) + " record, not a " +
                         record->second};
    }
    return {};
}

}  // namespace quorane::backup::parts
