#pragma once
// The native file-handling package: the storage-write permission and saving pictures into a folder.
#include <functional>
#include <string>

#include "platform/pictures.h"
#include "platform/result.h"

namespace quorane::platform {

class FileHandling {
public:
    virtual ~FileHandling() = default;
    virtual void requestStorageWritePermission() = 0;
    // Saves `picture` as PNG into `folder` under `name`; the result arrives later, on the main thread. The
    // picture is shared, not copied: nobody may change it afterwards.
    virtual void savePicture(PictureHandle picture, const std::string& folder, const std::string& name,
                             std::function<void(Result<void>)> done) = 0;
};

}  // namespace quorane::platform
