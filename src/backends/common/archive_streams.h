#pragma once
// Zip and tar archives read from and written to the file layer's streams, so that an archive is opened,
// replaced and kept whole by the same code as every other file of the app.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/read_stream.h"
#include "platform/write_stream.h"

struct archive;

namespace quorane::backend {

// Feeds an archive reader from `in`, which it may also move within (a zip is read from its central directory,
// which alone tells links and folders from files). The source must outlive the reader's use of it.
class ArchiveSource {
public:
    explicit ArchiveSource(platform::ReadStream& in, std::size_t chunk = 256 * 1024) : in_(in), buffer_(chunk) {}
    // archive_read_open with this source; the library's status (ARCHIVE_OK when the archive is readable).
    int open(struct archive* a);
    std::uint64_t size() const { return in_.size(); }

private:
    static long long read(struct archive* a, void* self, const void** buffer);
    static long long seek(struct archive* a, void* self, long long offset, int whence);

    platform::ReadStream& in_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t position_ = 0;
};

// Sends what an archive writer makes to `out`. The writer is opened without padding its last block, so
// the file holds the archive and nothing after it. The caller commits `out` once the writer is closed.
class ArchiveSink {
public:
    explicit ArchiveSink(platform::WriteStream& out) : out_(out) {}
    int open(struct archive* a);

private:
    static long long write(struct archive* a, void* self, const void* buffer, std::size_t length);

    platform::WriteStream& out_;
};

}  // namespace quorane::backend
