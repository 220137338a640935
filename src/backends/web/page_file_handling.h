#pragma once
// Pictures saved by the page as PNG files: the encoding and the write run as a task. A folder inside the
// data folder gets the file there (the app's own photos); any other folder is the user's, and the picture
// goes to the browser's downloads under its name.
#include <functional>
#include <string>

#include "platform/file_handling.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/pictures.h"
#include "platform/tasks.h"

namespace quorane::backend {

class PageFileHandling final : public platform::FileHandling {
public:
    PageFileHandling(platform::Files& files, platform::Pictures& pictures, platform::Tasks& tasks, platform::Log& log)
        : files_(files), pictures_(pictures), tasks_(tasks), log_(log) {}

    void requestStorageWritePermission() override {}
    void savePicture(platform::PictureHandle picture, const std::string& folder, const std::string& name,
                     std::function<void(Result<void>)> done) override;

private:
    platform::Files& files_;
    platform::Pictures& pictures_;
    platform::Tasks& tasks_;
    platform::Log& log_;
};

}  // namespace quorane::backend
