#pragma once
// Names the app's own unfinished work goes under beside its target: a temporary file of a write, a backup
// or an import that was cut short (".tmp-XXXXXX", ".NAME.tmp-XXXXXX", ".imp-XXXXXX" from earlier versions).
// They are hidden names; listings of the user's files and what a backup takes leave them out. A file the
// user named with a leading dot ("..hino.mp3") is not one of them.
#include <string_view>

namespace quorane::platform {

inline bool isUnfinishedWorkName(std::string_view fileName) {
    return fileName.size() > 1 && fileName[0] == '.' &&
           (fileName.find(".tmp-") != std::string_view::npos || fileName.starts_with(".imp-"));
}

}  // namespace quorane::platform
