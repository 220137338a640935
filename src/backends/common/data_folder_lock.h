#pragma once
// One copy of the app per data folder: an advisory lock (flock) on a lock file beside the data folder
// ("quorane" -> "quorane.lock"), taken before anything reads the folder and kept until the process ends; the
// system drops it with the process, however that ends. Beside the folder, not in it, so that a restore's swap
// of the whole folder, or the recovery of one cut short, neither moves nor needs it.
#include <string>

#include "platform/result.h"

namespace quorane::backend {

class DataFolderLock {
public:
    // True when this process holds the folder (already, too); false when another process holds it; an error
    // when no lock file can be made there.
    static Result<bool> hold(const std::string& dataDir);
    // The lock file of a data folder.
    static std::string lockPath(const std::string& dataDir);
};

}  // namespace quorane::backend
