#include "backends/web/page_photos.h"

#include <algorithm>
#include <cstdint>

namespace quorane::backend {

platform::Picture PagePhotos::scaledToFit(const platform::Picture& picture, int side) {
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || side <= 0 || (w <= side && h <= side)) return picture;
    const double f = double(std::max(w, h)) / side;
    const int ow = std::max(1, int(w / f + 0.5)), oh = std::max(1, int(h / f + 0.5));
    platform::Picture out = platform::Picture::blank(ow, oh);
    for (int oy = 0; oy < oh; ++oy) {
        const int y0 = int(std::int64_t(oy) * h / oh), y1 = std::max(y0 + 1, int(std::int64_t(oy + 1) * h / oh));
        for (int ox = 0; ox < ow; ++ox) {
            const int x0 = int(std::int64_t(ox) * w / ow), x1 = std::max(x0 + 1, int(std::int64_t(ox + 1) * w / ow));
            std::uint32_t r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const platform::Rgba& p = picture.at(x, y);
                    r += p.r, g += p.g, b += p.b, a += p.a;
                }
            const std::uint32_t n = std::uint32_t((x1 - x0) * (y1 - y0));
            out.at(ox, oy) = {std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n),
                              std::uint8_t((b + n / 2) / n), std::uint8_t((a + n / 2) / n)};
        }
    }
    return out;
}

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
            *result = platform::PictureHandle(std::make_shared<platform::Picture>(scaledToFit(*decoded, side)));
        },
        [this, generation, result, done = std::move(done)] {
            if (generation != generation_ || !done) return;
            done(std::move(*result));
        });
}

}  // namespace quorane::backend
