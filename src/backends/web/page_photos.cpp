#include "backends/web/page_photos.h"

#include "records/entry_photos.h"

namespace quorane::backend {

void PagePhotos::load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) {
    auto result = std::make_shared<Result<platform::PictureHandle>>(Error{"not read"});
    const unsigned generation = generation_;
    tasks_.run(
        [&files = files_, &pictures = pictures_, path, side, result] {
            auto bytes = files.readAll(path);
            if (!bytes) {
                *result = Error{bytes.error()};
                return;
            }
            auto decoded = pictures.decode(*bytes);
            if (!decoded) {
                *result = Error{path + ": " + decoded.error()};
                return;
            }
            *result =
                platform::PictureHandle(std::make_shared<platform::Picture>(EntryPhotos::scaledToFit(*decoded, side)));
        },
        [this, generation, result, done = std::move(done)] {
            if (generation != generation_ || !done) return;
            done(std::move(*result));
        });
}

}  // namespace quorane::backend
