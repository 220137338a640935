#pragma once
// A folder of its own in the system's temporary folder, made through the file layer and removed with
// everything in it when the object goes.
#include <string>

#include "platform/files.h"

namespace quorane::platform {

class TempFolder {
public:
    // `prefix` starts the folder's name ("quorane-modules"); empty `path()` when it could not be made,
    // and `error()` says why.
    TempFolder(Files& files, const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    Files& files_;
    std::string path_, error_;
};

}  // namespace quorane::platform
