/*
 * Writes a zip front to back without ever seeking: add starts an entry, write takes its bytes, and
 * endEntry, called by the next add or by finish, completes it. Stored files and folders send their
 * local header at once, while a file to be deflated sends nothing until endEntry has compressed
 * it. Each entry stays in written_, from which finish builds the central directory. offset_ counts
 * the bytes sent and gives the places recorded there, so all output has to pass through emit.
 */
#include "backends/web/zip_writer.h"

#include <cstdlib>
#include <limits>

#include "backends/web/zip_format.h"

// stb's deflater, part of its PNG writer's implementation but left out of the header's declarations.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int dataLength, int* outLength, int quality);

namespace quorane::backend {
namespace {

using namespace zip;

// A 32-bit field with all its bits set is the mark for zip64, so sizes and places have to stay
// below it.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kVersion = 20;                    // the format's version 2.0: folders and deflate
constexpr std::uint16_t kMadeByUnix = (3u << 8) | kVersion;
// The upper half is the Unix mode, a file or folder open to its owner only; 0x10 is the MS-DOS
// folder bit.
constexpr std::uint32_t kFileAttributes = 0100600u << 16, kFolderAttributes = (0040700u << 16) | 0x10;
constexpr int kDeflateQuality = 8;                        // as stb's PNG writer deflates

// Gives 9 bytes, a 4-byte head and 5 of content, or an empty string when the time is unknown or
// does not fit in 31 bits. The local header and the directory both use it.
std::string timeExtra(std::int64_t modified) {
    std::string x;
    if (modified <= 0 || modified > std::numeric_limits<std::int32_t>::max()) return x;
    put16(x, kExtraTime);
    put16(x, 5);
    x += '\x01';  // the time it last changed
    put32(x, static_cast<std::uint32_t>(modified));
    return x;
}

}  // namespace

Result<void> ZipWriter::emit(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    if (auto r = out_.write(bytes); !r) return r;
    // Moves on only after the write succeeded.
    offset_ += bytes.size();
    return {};
}

Result<void> ZipWriter::emit(const std::string& bytes) {
    return emit(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// For a gathered entry, call it only once method, packed and crc are final, as it writes them
// unless the descriptor flag is set.
std::string ZipWriter::localHeader(const Written& w) const {
    const std::string extra = timeExtra(w.modified);
    const DosTime t = dosTime(w.modified);
    std::string h;
    put32(h, kLocalHeader);
    put16(h, kVersion);
    put16(h, w.flags);
    put16(h, w.method);
    put16(h, t.time);
    put16(h, t.date);
    const bool later = w.flags & kFlagDescriptor;  // the CRC and sizes come after the data
    put32(h, later ? 0 : w.crc);
    put32(h, later ? 0 : static_cast<std::uint32_t>(w.packed));
    put32(h, later ? 0 : static_cast<std::uint32_t>(w.size));
    put16(h, static_cast<std::uint32_t>(w.name.size()));
    put16(h, static_cast<std::uint32_t>(extra.size()));
    h += w.name;
    h += extra;
    return h;
}

Result<void> ZipWriter::add(const platform::ArchiveEntry& entry, platform::ArchiveCompression compression) {
    if (finished_) return Error{"the zip is already finished"};
    // Completes the entry before this one, so an error here may concern that entry and not the new
    // one.
    if (auto r = endEntry(); !r) return r;
    const bool folder = entry.kind == platform::ArchiveEntryKind::Folder;
    if (!folder && entry.kind != platform::ArchiveEntryKind::File) return Error{"a zip here holds files and folders only"};
    Written w;
    w.name = entry.name;
    // The slash is what marks a folder in a zip's names.
    if (folder && (w.name.empty() || w.name.back() != '/')) w.name += '/';
    if (w.name.empty() || w.name.size() > 0xFFFF) return Error{"an entry's name is empty or too long"};
    if (written_.size() >= 0xFFFF) return Error{"too many entries for a zip without zip64"};
    if (entry.size >= kMax32 || offset_ >= kMax32) return Error{"a zip of 4 GB or more is not made here"};
    w.folder = folder;
    w.size = folder ? 0 : entry.size;
    // Holds for a gathered file too, since nothing else is sent before endEntry writes its header.
    w.offset = offset_;
    w.modified = entry.modifiedSeconds;
    declared_ = w.size;
    taken_ = 0;
    // An empty file has nothing to deflate and takes the streamed path.
    gathering_ = !folder && w.size > 0 && compression == platform::ArchiveCompression::Deflate && w.size <= kMaxDeflated;
    if (!folder && !gathering_) {
        // Streamed as they come: the CRC-32 is known after the data.
        w.flags = kFlagDescriptor;
        if (auto r = emit(localHeader(w)); !r) return r;
    } else if (folder) {
        if (auto r = emit(localHeader(w)); !r) return r;
    } else {
        gathered_.reserve(static_cast<std::size_t>(w.size));
    }
    written_.push_back(std::move(w));
    open_ = true;
    return {};
}

Result<void> ZipWriter::write(std::span<const std::uint8_t> bytes) {
    if (!open_ || written_.back().folder) return bytes.empty() ? Result<void>{} : Error{"no file entry to write to"};
    // taken_ does not exceed declared_, so the subtraction cannot wrap. With 10 bytes declared and
    // 7 taken, a write of 4 is refused and changes nothing.
    if (bytes.size() > declared_ - taken_) return Error{"more bytes than the entry's size"};
    taken_ += bytes.size();
    Written& w = written_.back();
    w.crc = crc32(w.crc, bytes);
    if (gathering_) {
        gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
        return {};
    }
    // Stored bytes go out unchanged, so the packed size grows with the data and equals the entry's
    // size at the end.
    w.packed += bytes.size();
    return emit(bytes);
}

Result<void> ZipWriter::endEntry() {
    if (!open_) return {};
    open_ = false;
    Written& w = written_.back();
    // The size was fixed in add, and for a streamed file the bytes are already out, so a short
    // entry is an error.
    if (taken_ != declared_) return Error{"the entry " + w.name + " got fewer bytes than its size"};
    if (w.folder) return {};
    if (!gathering_) {
        std::string d;
        put32(d, kDataDescriptor);
        put32(d, w.crc);
        put32(d, static_cast<std::uint32_t>(w.packed));
        put32(d, static_cast<std::uint32_t>(w.size));
        return emit(d);
    }
    // stb's compressor writes a zlib stream: two bytes of header, the raw deflate data, four of checksum.
    int length = 0;
    unsigned char* z = stbi_zlib_compress(gathered_.data(), static_cast<int>(gathered_.size()), &length, kDeflateQuality);
    std::span<const std::uint8_t> data = gathered_;
    w.method = kStored;
    // For a file of 100 bytes, a zlib stream of 80 leaves 74 bytes of raw data and is used; one of
    // 106 leaves 100, no gain, and the file is stored. A null result is stored as well.
    if (z && length > 6 && static_cast<std::uint64_t>(length - 6) < w.size) {
        data = std::span<const std::uint8_t>(z + 2, static_cast<std::size_t>(length - 6));
        w.method = kDeflated;
    }
    w.packed = data.size();
    // Method, CRC-32 and sizes are all known now, so this header carries them and needs no
    // descriptor.
    auto r = emit(localHeader(w));
    if (r) r = emit(data);
    // Freed only after the write, because data may point into z.
    std::free(z);
    gathered_ = {};
    return r;
}

// A second call after success does nothing; once finished_ is set, add refuses new entries.
Result<void> ZipWriter::finish() {
    if (finished_) return {};
    if (auto r = endEntry(); !r) return r;
    finished_ = true;
    const std::uint64_t directoryAt = offset_;
    std::string directory;
    // Repeats each local header's values, but with the real CRC-32 and sizes for streamed entries
    // too, so a reader can rely on the directory alone.
    for (const Written& w : written_) {
        const std::string extra = timeExtra(w.modified);
        const DosTime t = dosTime(w.modified);
        put32(directory, kCentralHeader);
        put16(directory, kMadeByUnix);
        put16(directory, kVersion);
        put16(directory, w.flags);
        put16(directory, w.method);
        put16(directory, t.time);
        put16(directory, t.date);
        put32(directory, w.crc);
        put32(directory, static_cast<std::uint32_t>(w.packed));
        put32(directory, static_cast<std::uint32_t>(w.size));
        put16(directory, static_cast<std::uint32_t>(w.name.size()));
        put16(directory, static_cast<std::uint32_t>(extra.size()));
        put16(directory, 0);  // no comment
        put16(directory, 0);  // the first disk
        put16(directory, 0);  // no internal attributes
        put32(directory, w.folder ? kFolderAttributes : kFileAttributes);
        put32(directory, static_cast<std::uint32_t>(w.offset));
        directory += w.name;
        directory += extra;
    }
    // Keeps the directory's start and length within their 32-bit fields.
    if (directoryAt + directory.size() >= kMax32) return Error{"a zip of 4 GB or more is not made here"};
    if (auto r = emit(directory); !r) return r;
    std::string end;
    put32(end, kEndOfDirectory);
    // Two disk numbers, both 0 for a zip in one piece, then the entry count twice: on this disk
    // and in all.
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint32_t>(written_.size()));
    put16(end, static_cast<std::uint32_t>(written_.size()));
    put32(end, static_cast<std::uint32_t>(directory.size()));
    put32(end, static_cast<std::uint32_t>(directoryAt));
    // With no comment the end record is the file's last 22 bytes.
    put16(end, 0);
    return emit(end);
}

}  // namespace quorane::backend
