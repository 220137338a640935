/*
 * Connects libarchive's callbacks to the app's own read and write streams. Opening a source or a
 * sink registers the object itself as the callback data, and libarchive then calls back for bytes,
 * moves or writes while the archive is processed. A stream failure is copied into the archive's
 * error text, so the caller learns of it from libarchive.
 */
#include "backends/common/archive_streams.h"

#include <cerrno>
#include <cstdio>

#include <archive.h>

namespace quorane::backend {

// The callbacks and their data must be set before archive_read_open1, which may already read and
// seek to recognise the format.
int ArchiveSource::open(struct archive* a) {
    archive_read_set_callback_data(a, this);
    archive_read_set_read_callback(a, [](struct archive* ar, void* self, const void** buffer) -> la_ssize_t {
        return static_cast<la_ssize_t>(read(ar, self, buffer));
    });
    archive_read_set_seek_callback(a, [](struct archive* ar, void* self, la_int64_t offset, int whence) -> la_int64_t {
        return static_cast<la_int64_t>(seek(ar, self, offset, whence));
    });
    return archive_read_open1(a);
}

// Turns the three whence forms into one absolute place. In a file of 1000 bytes, SEEK_END with -22
// gives 978; at position 300, SEEK_CUR with 50 gives 350.
long long ArchiveSource::seek(struct archive* a, void* self, long long offset, int whence) {
    auto& source = *static_cast<ArchiveSource*>(self);
    const long long size = static_cast<long long>(source.in_.size());
    long long to = offset;
    if (whence == SEEK_CUR)
        to += static_cast<long long>(source.position_);
    else if (whence == SEEK_END)
        to += size;
    // The end itself is a valid place: a read from there simply finds no more bytes.
    if (to < 0 || to > size) {
        archive_set_error(a, EINVAL, "a place outside the file");
        return ARCHIVE_FATAL;
    }
    if (auto moved = source.in_.seek(static_cast<std::uint64_t>(to)); !moved) {
        archive_set_error(a, EIO, "%s", moved.error().c_str());
        return ARCHIVE_FATAL;
    }
    // Updated only once the stream has moved, so that a failed seek leaves the base for SEEK_CUR
    // as it was.
    source.position_ = static_cast<std::uint64_t>(to);
    return to;
}

long long ArchiveSource::read(struct archive* a, void* self, const void** buffer) {
    auto& source = *static_cast<ArchiveSource*>(self);
    // The bytes stay in the source's own buffer, which the next read overwrites. A count of 0
    // tells libarchive that the file has ended.
    auto n = source.in_.read(source.buffer_);
    if (!n) {
        archive_set_error(a, EIO, "%s", n.error().c_str());
        return -1;
    }
    *buffer = source.buffer_.data();
    source.position_ += *n;
    return static_cast<long long>(*n);
}

int ArchiveSink::open(struct archive* a) {
    archive_write_set_bytes_in_last_block(a, 1);
    // No close callback is given, so closing the archive does not commit the stream.
    return archive_write_open(
        a, this, nullptr,
        [](struct archive* ar, void* self, const void* buffer, size_t length) -> la_ssize_t {
            return static_cast<la_ssize_t>(write(ar, self, buffer, length));
        },
        nullptr);
}

long long ArchiveSink::write(struct archive* a, void* self, const void* buffer, std::size_t length) {
    auto& sink = *static_cast<ArchiveSink*>(self);
    auto done = sink.out_.write({static_cast<const std::uint8_t*>(buffer), length});
    if (!done) {
        archive_set_error(a, EIO, "%s", done.error().c_str());
        return -1;
    }
    return static_cast<long long>(length);
}

}  // namespace quorane::backend
