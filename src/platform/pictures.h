#pragma once
// Pictures: decoding PNG or JPEG, pixels, new pictures, PNG encoding.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::platform {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row-major, top row first
    Rgba& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    const Rgba& at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    static Picture blank(int w, int h) { return {w, h, std::vector<Rgba>(std::size_t(w) * std::size_t(h))}; }
};
using PictureHandle = std::shared_ptr<const Picture>;

class Pictures {
public:
    virtual ~Pictures() = default;
    virtual Result<Picture> decode(const Bytes& bytes) = 0;  // PNG or JPEG, recognised by content
    virtual Result<Bytes> encodePng(const Picture& picture) = 0;
    virtual Result<Bytes> encodeJpeg(const Picture& picture, int quality) = 0;
};

}  // namespace quorane::platform
