/*
 * Holds either the made folder's path or the error; an empty path tells the destructor there is
 * nothing to remove.
 */
#include "platform/temp_folder.h"

namespace quorane::platform {

TempFolder::TempFolder(Files& files, const std::string& prefix) : files_(files) {
    auto made = files_.makeTempFolder(prefix);
    if (made)
        path_ = std::move(*made);
    else
        error_ = made.error();
}

TempFolder::~TempFolder() {
    if (!path_.empty()) (void)files_.removeTree(path_);
}

}  // namespace quorane::platform
