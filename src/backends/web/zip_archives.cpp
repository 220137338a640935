/*
 * Adapts the page's zip reader and writer to the platform's archive interface: a failed open for
 * reading passes on the reader's error, while opening for writing reports none.
 */
#include "backends/web/zip_archives.h"

#include "backends/web/zip_reader.h"
#include "backends/web/zip_writer.h"

namespace quorane::backend {

Result<std::unique_ptr<platform::ArchiveReader>> ZipArchives::openRead(platform::ReadStream& in) {
    auto reader = ZipReader::open(in);
    if (!reader) return Error{reader.error()};
    return std::unique_ptr<platform::ArchiveReader>(std::move(*reader));
}

Result<std::unique_ptr<platform::ArchiveWriter>> ZipArchives::openWrite(platform::WriteStream& out) {
    return std::unique_ptr<platform::ArchiveWriter>(std::make_unique<ZipWriter>(out));
}

}  // namespace quorane::backend
