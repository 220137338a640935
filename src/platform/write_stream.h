#pragma once
// A file being written whole, piece by piece. Nothing shows at the file's path until `commit()`: then the
// new content replaces the old one at once (after a crash at any moment the path holds the old bytes or the
// new ones, never a mix). A stream destroyed without a commit, or whose commit fails, leaves the old file
// as it was and removes what it had written.
#include <cstdint>
#include <span>
#include <string>

#include "platform/result.h"

namespace quorane::platform {

class WriteStream {
public:
    virtual ~WriteStream() = default;
    virtual Result<void> write(std::span<const std::uint8_t> bytes) = 0;
    // Puts the written bytes in place of the file. After a commit, successful or not, the stream takes no
    // more bytes.
    virtual Result<void> commit() = 0;
    // Where the bytes wait until the commit, when they wait in a file of their own (beside the target);
    // empty otherwise. A caller whose work may be cut short notes it, so that the next start can remove it.
    virtual std::string pendingPath() const { return {}; }
};

}  // namespace quorane::platform
