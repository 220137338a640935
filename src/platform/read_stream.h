#pragma once
// A file opened for reading, read in pieces of the reader's size from where the last read ended, or from a
// place the reader moves to.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/result.h"

namespace quorane::platform {

class ReadStream {
public:
    virtual ~ReadStream() = default;
    // Fills the start of `buffer` with the next bytes and tells how many; 0 at the end of the file.
    virtual Result<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
    // The size the file had when it was opened.
    virtual std::uint64_t size() const = 0;
    // Moves to `offset` bytes from the start (at most the size): the next read starts there.
    virtual Result<void> seek(std::uint64_t offset) = 0;
};

}  // namespace quorane::platform
