/*
 * Copies bytes out of memory from one position that reads advance and seeks set.
 */
#include "platform/memory_read_stream.h"

#include <algorithm>
#include <cstring>

namespace quorane::platform {

Result<std::size_t> MemoryReadStream::read(std::span<std::uint8_t> buffer) {
    // The subtraction cannot wrap, since at_ never passes the size.
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
    if (n > 0) std::memcpy(buffer.data(), bytes_.data() + at_, n);
    at_ += n;
    return n;
}

Result<void> MemoryReadStream::seek(std::uint64_t offset) {
    // An offset equal to the size is allowed; the next read then gives 0.
    if (offset > bytes_.size()) return Error{"cannot move past the end of the file"};
    at_ = std::size_t(offset);
    return {};
}

}  // namespace quorane::platform
