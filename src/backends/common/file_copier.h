#pragma once
// The file copier of the POSIX backends: 1 MiB at a time, through the file layer's write stream (a temporary
// file beside the destination that is synced and renamed over it at the end, posix_write_stream.h).
#include <string>

#include "platform/file_copy.h"

namespace quorane::backend {

class PosixFileCopier final : public platform::FileCopier {
public:
    Result<std::uint64_t> copy(const std::string& from, const std::string& to,
                               platform::TaskProgress& progress) override;

    static constexpr std::size_t kChunk = 1 << 20;
};

}  // namespace quorane::backend
