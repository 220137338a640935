/*
 * Reads a zip from its end: open looks for the end record in the stream's tail, readDirectory
 * turns the central directory into a list of entries, and next walks that list, checking an
 * entry's local header before its data is offered. read then serves the current entry, straight
 * from the stream when it is stored and from a buffer in memory when it is deflated. current_
 * stands one past the entry in use, so next has to be called before read has anything to serve.
 * All of them share the stream's single position, which is why readAt seeks before it reads.
 */
#include "backends/web/zip_reader.h"

#include <algorithm>
#include <limits>

#include <stb/stb_image.h>

#include "backends/web/zip_format.h"

namespace quorane::backend {
namespace {

using platform::ArchiveEntryKind;
using namespace zip;

// Bounds the memory for the directory, whose length comes from the file and which is loaded whole.
constexpr std::uint64_t kMaxDirectory = 64u * 1024u * 1024u;
constexpr std::uint32_t kFolderMode = 0040000, kLinkMode = 0120000, kFileMode = 0100000, kTypeMask = 0170000;

// What a central directory entry names, from the Unix mode a Unix producer keeps, else the name's slash and
// the MS-DOS folder bit.
ArchiveEntryKind kindOf(std::uint16_t madeBy, std::uint32_t external, const std::string& name) {
    const bool slash = !name.empty() && name.back() == '/';
    // The high byte of madeBy is 3 for a Unix producer, whose file mode fills the upper half of
    // external. An external of 0x81800000 gives mode 0100600 and type 0100000: a file, unless its
    // name ends in a slash.
    if ((madeBy >> 8) == 3) {
        const std::uint32_t type = (external >> 16) & kTypeMask;
        if (type == kLinkMode) return ArchiveEntryKind::Link;
        if (type == kFolderMode) return ArchiveEntryKind::Folder;
        // A mode without type bits does not settle the kind, so the name's slash decides.
        if (type == kFileMode || type == 0) return slash ? ArchiveEntryKind::Folder : ArchiveEntryKind::File;
        return ArchiveEntryKind::Other;
    }
    return slash || (external & 0x10) ? ArchiveEntryKind::Folder : ArchiveEntryKind::File;
}

}  // namespace

// The reader keeps a reference to the stream, which therefore has to outlive it.
Result<std::unique_ptr<ZipReader>> ZipReader::open(platform::ReadStream& in) {
    auto reader = std::unique_ptr<ZipReader>(new ZipReader(in));
    const std::uint64_t size = in.size();
    // The end record lies in the last 22 bytes and the comment after it (at most 64 KB).
    const std::uint64_t tail = std::min<std::uint64_t>(size, kEndSize + 0xFFFF);
    std::vector<std::uint8_t> end(static_cast<std::size_t>(tail));
    if (auto r = reader->readAt(size - tail, end); !r) return Error{r.error()};
    // Searches backwards from the last place where a whole record fits. In a file of 100000 bytes
    // the tail is 65557 long and the first i is 65535, which is byte 34443 + 65535 = 99978 of the
    // file. A tail under 22 bytes skips the loop.
    for (std::size_t i = end.size() >= kEndSize ? end.size() - kEndSize + 1 : 0; i-- > 0;) {
        if (get32(&end[i]) != kEndOfDirectory) continue;
        // The signature's bytes can also occur by chance, inside a comment for instance, so a
        // match counts only if its comment length stays within the file.
        if (i + kEndSize + get16(&end[i + 20]) > end.size()) continue;  // a comment longer than the file
        std::vector<std::uint8_t> record(end.begin() + static_cast<std::ptrdiff_t>(i), end.end());
        if (auto r = reader->readDirectory(size - tail + i, record); !r) return Error{r.error()};
        return reader;
    }
    std::uint8_t head[4] = {};
    if (size >= 4 && reader->readAt(0, head) && get32(head) == kLocalHeader) {
        // Kept rather than returned, so that open succeeds and next gives this error at each call.
        reader->broken_ = "the zip has no central directory (it was cut short)";
        return reader;
    }
    return Error{"not a zip archive"};
}

// Fills the whole of `into` or fails, and leaves the stream just past the bytes it read.
Result<void> ZipReader::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Compared by subtraction because offset may be a 64-bit number taken from the file, and
    // adding to it could wrap around.
    if (offset > in_.size() || into.size() > in_.size() - offset) return Error{"the zip ends before its records do"};
    if (auto s = in_.seek(offset); !s) return Error{s.error()};
    std::size_t got = 0;
    // One read may bring fewer bytes than asked for, so it is repeated; zero bytes mean that the
    // stream has ended.
    while (got < into.size()) {
        auto n = in_.read(into.subspan(got));
        if (!n) return Error{n.error()};
        if (*n == 0) return Error{"the zip ends before its records do"};
        got += *n;
    }
    return {};
}

Result<void> ZipReader::readDirectory(std::uint64_t endAt, const std::vector<std::uint8_t>& end) {
    std::uint64_t count = get16(&end[10]), length = get32(&end[12]), at = get32(&end[16]);
    std::uint64_t directoryEnd = endAt;
    // A field with all its bits set may mean that the real number is in the zip64 record. When no
    // locator is found the values stand as they are, so exactly 65535 entries without zip64 can
    // still be read.
    if (count == 0xFFFF || length == 0xFFFFFFFF || at == 0xFFFFFFFF) {
        // zip64: a locator just before the end record names the zip64 end record.
        std::uint8_t locator[20];
        if (endAt >= sizeof locator && readAt(endAt - sizeof locator, locator) && get32(locator) == kZip64Locator) {
            std::uint8_t end64[56];
            const std::uint64_t end64At = get64(locator + 8);
            if (auto r = readAt(end64At, end64); !r) return r;
            if (get32(end64) != kZip64End) return Error{"the zip's zip64 end record is damaged"};
            count = get64(end64 + 32);
            length = get64(end64 + 40);
            at = get64(end64 + 48);
            // The directory now has to end before the zip64 record, which comes ahead of the
            // ordinary end record.
            directoryEnd = end64At;
        }
    }
    if (at > directoryEnd || length > directoryEnd - at) return Error{"the zip's central directory lies outside it"};
    if (length > kMaxDirectory) return Error{"the zip's central directory is too large"};
    // Each record takes at least 46 bytes, so a directory of 100 bytes holds two at most. Checked
    // before reserve, which would otherwise allocate for whatever count the file claims.
    if (count > length / kCentralHeaderSize) return Error{"the zip's central directory is damaged"};
    std::vector<std::uint8_t> directory(static_cast<std::size_t>(length));
    if (auto r = readAt(at, directory); !r) return r;
    // Also the limit that next holds the entries' data to.
    directoryAt_ = at;
    std::size_t p = 0;
    entries_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (p + kCentralHeaderSize > directory.size() || get32(&directory[p]) != kCentralHeader)
            return Error{"the zip's central directory is damaged"};
        const std::uint8_t* h = &directory[p];
        const std::size_t nameLength = get16(h + 28), extraLength = get16(h + 30), commentLength = get16(h + 32);
        if (p + kCentralHeaderSize + nameLength + extraLength + commentLength > directory.size())
            return Error{"the zip's central directory is damaged"};
        Entry e;
        e.flags = get16(h + 8);
        e.method = get16(h + 10);
        e.crc = get32(h + 16);
        e.packed = get32(h + 20);
        e.entry.size = get32(h + 24);
        e.offset = get32(h + 42);
        const std::uint16_t madeBy = get16(h + 4);
        const std::uint32_t external = get32(h + 38);
        e.entry.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLength);
        e.entry.kind = kindOf(madeBy, external, e.entry.name);
        e.entry.modifiedSeconds = secondsOfDos(get16(h + 14), get16(h + 12));
        // The extra fields: zip64 sizes and place (each present only where its 32-bit field is full), the time.
        const std::uint8_t* x = h + kCentralHeaderSize + nameLength;
        // A field is a 2-byte id, a 2-byte length n and n bytes of content, so a time field with n
        // = 5 moves q on by 9. A field that overruns the extra data ends the loop and leaves the
        // values read so far.
        for (std::size_t q = 0; q + 4 <= extraLength;) {
            const std::uint16_t id = get16(x + q), n = get16(x + q + 2);
            if (q + 4 + n > extraLength) break;
            const std::uint8_t* field = x + q + 4;
            if (id == kExtraZip64) {
                std::size_t f = 0;
                const auto wide = [&](std::uint64_t& value) {
                    if (value != 0xFFFFFFFF) return;
                    if (f + 8 <= n) value = get64(field + f);
                    f += 8;
                };
                // The order of these three calls is the order of the numbers in the field, and f
                // moves on only for a value that is present. If just the offset is full, it is
                // read from the field's first eight bytes.
                wide(e.entry.size);
                wide(e.packed);
                wide(e.offset);
            } else if (id == kExtraTime && n >= 5 && (field[0] & 1)) {
                // Replaces the MS-DOS time, which counts in steps of two seconds. The cast to a
                // signed number keeps times before 1970 negative.
                e.entry.modifiedSeconds = static_cast<std::int32_t>(get32(field + 1));
            }
            q += 4 + n;
        }
        if (e.entry.kind != ArchiveEntryKind::File) e.entry.size = 0;
        entries_.push_back(std::move(e));
        p += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    return {};
}

// Clears what the previous entry left behind, then moves on before checking, so a call after a
// failed entry goes to the one after it. An empty optional marks the end of the list.
Result<std::optional<platform::ArchiveEntry>> ZipReader::next() {
    if (!broken_.empty()) return Error{broken_};
    inflated_ = {};
    served_ = 0;
    started_ = checked_ = false;
    if (current_ >= entries_.size()) return std::optional<platform::ArchiveEntry>();
    const Entry& e = entries_[current_++];
    std::uint8_t local[kLocalHeaderSize];
    if (auto r = readAt(e.offset, local); !r) return Error{e.entry.name + ": " + r.error()};
    if (get32(local) != kLocalHeader) return Error{"the zip's entry " + e.entry.name + " is not where its directory says"};
    // The name and extra lengths come from the local header, since its extra data may differ in
    // length from the directory's.
    dataAt_ = e.offset + kLocalHeaderSize + get16(local + 26) + get16(local + 28);
    // Packed data has to end where the central directory starts, or earlier; the first test keeps
    // the subtraction from wrapping.
    if (dataAt_ > directoryAt_ || e.packed > directoryAt_ - dataAt_)
        return Error{"the zip's entry " + e.entry.name + " runs past the end of its data"};
    if (e.flags & kFlagEncrypted) return Error{"the zip's entry " + e.entry.name + " is encrypted"};
    if (e.entry.kind == ArchiveEntryKind::File && e.method != kStored && e.method != kDeflated)
        return Error{"the zip's entry " + e.entry.name + " is compressed in a way this app does not read (method " +
                     std::to_string(e.method) + ")"};
    if (e.entry.kind == ArchiveEntryKind::File && e.method == kStored && e.packed != e.entry.size)
        return Error{"the zip's entry " + e.entry.name + " is damaged (its sizes differ)"};
    // Counts down in readStored; deflated entries and folders do not use it.
    left_ = e.entry.kind == ArchiveEntryKind::File && e.method == kStored ? e.packed : 0;
    crc_ = 0;
    // Starts at the entry's data. Stored entries advance it with each read, a deflated one in a
    // single step when it is unpacked.
    consumed_ = dataAt_;
    return std::optional(e.entry);
}

Result<std::size_t> ZipReader::read(std::span<std::uint8_t> buffer) {
    if (current_ == 0 || !broken_.empty()) return std::size_t(0);
    const Entry& e = entries_[current_ - 1];
    if (e.entry.kind != ArchiveEntryKind::File) return std::size_t(0);
    if (e.method == kStored) return readStored(buffer);
    if (!started_) {
        started_ = true;
        if (auto r = inflate(); !r) return Error{r.error()};
    }
    // Once everything is served the buffer is released, so later calls find zero bytes left and
    // return 0, the end of the entry.
    const std::size_t n = std::min(buffer.size(), inflated_.size() - served_);
    std::copy_n(inflated_.begin() + static_cast<std::ptrdiff_t>(served_), n, buffer.begin());
    served_ += n;
    if (served_ == inflated_.size()) inflated_ = {}, served_ = 0;
    return n;
}

Result<std::size_t> ZipReader::readStored(std::span<std::uint8_t> buffer) {
    // The CRC-32 is compared on the call after the last byte, so a caller has to read until it
    // gets 0 to learn of a mismatch. An empty entry comes here at its first read.
    if (left_ == 0) {
        if (auto r = checkEnd(); !r) return Error{r.error()};
        return std::size_t(0);
    }
    if (!started_) {
        started_ = true;
        // Only the first read seeks; the later ones rely on the stream staying where the last one
        // stopped.
        if (auto s = in_.seek(dataAt_); !s) return Error{s.error()};
    }
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_));
    auto n = in_.read(buffer.first(want));
    if (!n) return Error{n.error()};
    if (*n == 0) return Error{"the zip ends inside " + entries_[current_ - 1].entry.name};
    crc_ = crc32(crc_, buffer.first(*n));
    left_ -= *n;
    consumed_ += *n;
    return *n;
}

Result<void> ZipReader::checkEnd() {
    if (checked_) return {};
    checked_ = true;
    const Entry& e = entries_[current_ - 1];
    if (crc_ != e.crc) return Error{"the zip's entry " + e.entry.name + " does not match its CRC-32"};
    return {};
}

Result<void> ZipReader::inflate() {
    const Entry& e = entries_[current_ - 1];
    // Limits both buffers, and keeps their lengths within the int that stb takes.
    if (e.entry.size > kMaxInflated || e.packed > kMaxInflated)
        return Error{"the zip's entry " + e.entry.name + " is too large to unpack here"};
    // stb's inflater looks up to two bytes past a code before it decodes it, and fails at the end of its
    // input where a zlib stream would still have its checksum: a few zero bytes stand in for it.
    constexpr std::size_t kLookAhead = 8;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(e.packed) + kLookAhead, 0);
    if (auto r = readAt(dataAt_, std::span(packed).first(static_cast<std::size_t>(e.packed))); !r) return r;
    consumed_ = dataAt_ + e.packed;
    // One byte more than the entry's size: an entry that unpacks to more than its directory says is found.
    inflated_.resize(static_cast<std::size_t>(e.entry.size) + 1);
    const int n = stbi_zlib_decode_noheader_buffer(reinterpret_cast<char*>(inflated_.data()),
                                                   static_cast<int>(inflated_.size()),
                                                   reinterpret_cast<const char*>(packed.data()),
                                                   static_cast<int>(packed.size()));
    // A negative n is a failure of the inflater. An entry of 10 bytes gets a buffer of 11, so data
    // that unpacks to 11 shows up here as a wrong size.
    if (n < 0 || static_cast<std::uint64_t>(n) != e.entry.size) {
        inflated_ = {};
        return Error{"the zip's entry " + e.entry.name + " does not unpack to its size"};
    }
    inflated_.resize(static_cast<std::size_t>(n));
    // Compared before a single byte is served, unlike a stored entry, whose bytes are handed out
    // as they come.
    if (crc32(0, inflated_) != e.crc) {
        inflated_ = {};
        return Error{"the zip's entry " + e.entry.name + " does not match its CRC-32"};
    }
    return {};
}

}  // namespace quorane::backend
