#pragma once
// A zip written to a file layer's stream, entry by entry, as every reader of the format takes it. A stored
// entry streams straight through (its CRC-32 and sizes follow it in a data descriptor); a deflated one is
// gathered whole, deflated by stb's compressor and kept stored where that does not make it smaller. A file
// too large to gather is stored. Names and times are written as the desktop's writer writes them (the
// bytes of the name as they are, the time also in seconds); no zip64: an archive or entry of 4 GB or more is
// refused.
#include <string>
#include <vector>

#include "platform/archives.h"

namespace quorane::backend {

class ZipWriter final : public platform::ArchiveWriter {
public:
    // The largest file that is deflated: a larger one is stored, so that it is never held whole.
    static constexpr std::uint64_t kMaxDeflated = 16u * 1024u * 1024u;

    explicit ZipWriter(platform::WriteStream& out) : out_(out) {}

    Result<void> add(const platform::ArchiveEntry& entry, platform::ArchiveCompression compression) override;
    Result<void> write(std::span<const std::uint8_t> bytes) override;
    Result<void> finish() override;

private:
    struct Written {
        std::string name;
        bool folder = false;
        std::uint16_t flags = 0, method = 0;
        std::uint32_t crc = 0;
        std::uint64_t packed = 0, size = 0, offset = 0;
        std::int64_t modified = 0;
    };

    Result<void> endEntry();
    Result<void> emit(std::span<const std::uint8_t> bytes);
    Result<void> emit(const std::string& bytes);
    std::string localHeader(const Written& w) const;

    platform::WriteStream& out_;
    std::vector<Written> written_;
    bool open_ = false, finished_ = false;
    bool gathering_ = false;  // the current entry is deflated once whole
    std::vector<std::uint8_t> gathered_;
    std::uint64_t declared_ = 0, taken_ = 0;
    std::uint64_t offset_ = 0;
};

}  // namespace quorane::backend
