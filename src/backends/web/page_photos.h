#pragma once
// The photo loader of the page: a photo file is read and decoded (PNG or JPEG) by a task, scaled down to
// the side asked for, and handed back; nothing is kept beside the photo. Pictures dropped by cancelAll, or
// by cancel before their task has run, never answer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    void cancelAll() override;
    void cancel(const std::string& path, int side) override;
    void forget(const std::string&) override {}

private:
    struct Asked {
        std::string path;
        int side = 0;
        platform::Tasks::Id id = 0;
    };
    std::vector<Asked> asked_;  // tasks not answered yet
    platform::Files& files_;
    platform::Pictures& pictures_;
    platform::Tasks& tasks_;
    unsigned generation_ = 0;
};

}  // namespace quorane::backend
