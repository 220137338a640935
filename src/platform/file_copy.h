#pragma once
// Copying a file the user picked into the app data folder: a large sound file is read and written in chunks
// by the job of a task (platform/tasks.h), so the screen goes on drawing while it runs.
#include <cstdint>
#include <string>

#include "platform/result.h"
#include "platform/tasks.h"

namespace quorane::platform {

class FileCopier {
public:
    virtual ~FileCopier() = default;
    // Copies the regular file `from` (a link to one is followed) to `to`, replacing a file of that name
    // whole once every byte is written, on the calling thread. Anything that is not a regular file (a folder,
    // a device, a pipe) is refused. The share copied goes to `progress`; asked to stop, it stops between two
    // chunks. A failed or stopped copy leaves the destination as it was. Answers the bytes copied.
    virtual Result<std::uint64_t> copy(const std::string& from, const std::string& to, TaskProgress& progress) = 0;
};

}  // namespace quorane::platform
