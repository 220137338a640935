#pragma once
// Bytes held in memory read as a stream: a file read whole, or an archive that came whole.
#include <vector>

#include "platform/read_stream.h"

namespace quorane::platform {

class MemoryReadStream final : public ReadStream {
public:
    explicit MemoryReadStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Result<std::size_t> read(std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const override { return bytes_.size(); }
    Result<void> seek(std::uint64_t offset) override;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace quorane::platform
