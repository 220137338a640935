#pragma once
// The file copier of the POSIX backends: one worker thread per copy, 1 MiB at a time, into a temporary
// file beside the destination that is synced and renamed over it at the end.
#include <memory>
#include <string>

#include "platform/file_copy.h"

namespace quorane::backend {

class ThreadFileCopier final : public platform::FileCopier {
public:
    // `settleOnPoll`: the first look at a job waits for its worker (the simulated device, whose frames
    // must not depend on how fast a thread runs); otherwise polling never blocks.
    explicit ThreadFileCopier(bool settleOnPoll = false) : settleOnPoll_(settleOnPoll) {}
    std::shared_ptr<platform::CopyJob> copy(const std::string& from, const std::string& to) override;

    static constexpr std::size_t kChunk = 1 << 20;

private:
    bool settleOnPoll_;
};

}  // namespace quorane::backend
