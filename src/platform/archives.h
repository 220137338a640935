#pragma once
// Zip archives read from and written to the file layer's streams, entry by entry, and the SHA-256 digest
// that checks what an archive holds. A backend serves them with the libraries it has; app code sees the
// entries (their names, kinds, sizes and times) and their bytes, never a library's types.
//
// A reader takes any zip, whoever made it (a backend may also read tar archives); a writer makes zips that
// every reader of the format takes.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/read_stream.h"
#include "platform/result.h"
#include "platform/write_stream.h"

namespace quorane::platform {

enum class ArchiveEntryKind { File, Folder, Link, Other };

struct ArchiveEntry {
    std::string name;  // as the archive holds it, "/" separated; a folder's ends with "/" in a zip
    ArchiveEntryKind kind = ArchiveEntryKind::File;
    std::uint64_t size = 0;             // a file's bytes, unpacked
    std::int64_t modifiedSeconds = 0;  // since 1970-01-01 UTC; 0 when not known
};

// The entries of one archive, in the order the archive keeps them, each read as a stream.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    // The next entry, or nothing after the last one. An error says why the archive cannot be read on (it is
    // damaged or cut short).
    virtual Result<std::optional<ArchiveEntry>> next() = 0;
    // Fills the start of `buffer` with the next bytes of the current entry and tells how many; 0 at its end.
    // An error when they do not unpack whole or do not match the archive's own check.
    virtual Result<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
    // How many bytes of the archive have been read so far (to tell a share of the work done).
    virtual std::uint64_t consumed() const = 0;
};

// How an entry's bytes are kept: as they are (pictures, sounds: compressed already), or deflated.
enum class ArchiveCompression { Store, Deflate };

// A zip made entry by entry: each entry is started, then its bytes follow in pieces.
class ArchiveWriter {
public:
    virtual ~ArchiveWriter() = default;
    // Starts an entry: a folder has no bytes; a file's `size` bytes follow through write().
    virtual Result<void> add(const ArchiveEntry& entry, ArchiveCompression compression) = 0;
    virtual Result<void> write(std::span<const std::uint8_t> bytes) = 0;
    // Ends the last entry and the archive. The caller then commits the stream it was written to.
    virtual Result<void> finish() = 0;
};

// SHA-256 of bytes given in pieces.
class Digest {
public:
    virtual ~Digest() = default;
    virtual void add(std::span<const std::uint8_t> bytes) = 0;
    // The digest of everything added, in lower-case hexadecimal. The digest takes no more bytes after it.
    virtual std::string hex() = 0;
};

class Archives {
public:
    virtual ~Archives() = default;
    // Reads the archive in `in`, which the reader may move within (a zip is read from its central directory,
    // which alone tells links and folders from files). `in` must outlive the reader. An error when `in` holds
    // no archive the backend reads.
    virtual Result<std::unique_ptr<ArchiveReader>> openRead(ReadStream& in) = 0;
    // Writes a zip to `out`, which must outlive the writer; nothing is written after the archive's end.
    virtual Result<std::unique_ptr<ArchiveWriter>> openWrite(WriteStream& out) = 0;
    virtual std::unique_ptr<Digest> sha256() = 0;
};

// The SHA-256 of `bytes` in lower-case hexadecimal.
std::string sha256Hex(Archives& archives, std::span<const std::uint8_t> bytes);

}  // namespace quorane::platform
