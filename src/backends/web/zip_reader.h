#pragma once
// A zip read from a file layer's stream through its central directory, whoever made it: entries stored or
// deflated, with or without data descriptors, zip64 sizes and places. A stored entry streams in pieces; a
// deflated one is inflated whole (stb's inflater) when its first bytes are read, and let go at the next
// entry. Every entry's bytes are checked against its CRC-32 and size.
#include <memory>
#include <string>
#include <vector>

#include "platform/archives.h"

namespace quorane::backend {

class ZipReader final : public platform::ArchiveReader {
public:
    // The most a deflated entry may unpack to: it is held whole while it is read.
    static constexpr std::uint64_t kMaxInflated = 256u * 1024u * 1024u;

    // Reads the directory of the zip in `in`; an error when `in` holds no zip. A file that begins as a zip but
    // has lost its end (cut short) opens, and says so at the first entry.
    static Result<std::unique_ptr<ZipReader>> open(platform::ReadStream& in);

    Result<std::optional<platform::ArchiveEntry>> next() override;
    Result<std::size_t> read(std::span<std::uint8_t> buffer) override;
    std::uint64_t consumed() const override { return consumed_; }

private:
    struct Entry {
        platform::ArchiveEntry entry;
        std::uint16_t flags = 0, method = 0;
        std::uint32_t crc = 0;
        std::uint64_t packed = 0, offset = 0;
    };

    explicit ZipReader(platform::ReadStream& in) : in_(in) {}
    Result<void> readDirectory(std::uint64_t endAt, const std::vector<std::uint8_t>& end);
    Result<void> readAt(std::uint64_t offset, std::span<std::uint8_t> into);
    Result<std::size_t> readStored(std::span<std::uint8_t> buffer);
    Result<void> inflate();
    Result<void> checkEnd();

    platform::ReadStream& in_;
    std::string broken_;  // why the zip cannot be read, when it opened cut short
    std::vector<Entry> entries_;
    std::uint64_t directoryAt_ = 0;
    std::size_t current_ = 0;  // one past the entry being read
    // The entry being read.
    std::uint64_t dataAt_ = 0, left_ = 0;  // a stored entry's place in the file and bytes to come
    std::uint32_t crc_ = 0;
    bool started_ = false, checked_ = false;
    std::vector<std::uint8_t> inflated_;
    std::size_t served_ = 0;
    std::uint64_t consumed_ = 0;
};

}  // namespace quorane::backend
