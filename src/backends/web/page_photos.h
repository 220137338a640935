#pragma once
// The photo loader of the page: a photo file is read and decoded (PNG or JPEG) by a task, scaled down to
// the side asked for, and handed back; nothing is kept beside the photo. Pictures dropped by cancelAll never
// answer.
#include <memory>

#include "platform/files.h"
#include "platform/photo_loader.h"
#include "platform/pictures.h"
#include "platform/tasks.h"

namespace quorane::backend {

class PagePhotos final : public platform::PhotoLoader {
public:
    PagePhotos(platform::Files& files, platform::Pictures& pictures, platform::Tasks& tasks)
        : files_(files), pictures_(pictures), tasks_(tasks) {}

    void load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) override;
    void cancelAll() override { ++generation_; }
    void forget(const std::string&) override {}

private:
    platform::Files& files_;
    platform::Pictures& pictures_;
    platform::Tasks& tasks_;
    unsigned generation_ = 0;
};

}  // namespace quorane::backend
