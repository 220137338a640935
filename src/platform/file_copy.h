#pragma once
// Copying a file the user picked into the app data folder, off the frame loop: a large sound file is read
// and written in chunks by a worker while the screen goes on drawing, and the app polls the job each frame.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/result.h"

namespace quorane::platform {

class CopyJob {
public:
    virtual ~CopyJob() = default;
    virtual bool done() const = 0;
    // Bytes copied so far and the size of the source (0 until it is known).
    virtual std::uint64_t copied() const = 0;
    virtual std::uint64_t total() const = 0;
    // Once done: success, or what went wrong. A failed copy leaves the destination as it was.
    virtual Result<void> result() const = 0;
    // Asks the worker to stop; the destination is left as it was.
    virtual void cancel() = 0;
};

class FileCopier {
public:
    virtual ~FileCopier() = default;
    // Copies the regular file `from` (a link to one is followed) to `to`, replacing a file of that name
    // whole once every byte is written. Anything that is not a regular file (a folder, a device, a pipe)
    // is refused.
    virtual std::shared_ptr<CopyJob> copy(const std::string& from, const std::string& to) = 0;
};

}  // namespace quorane::platform
