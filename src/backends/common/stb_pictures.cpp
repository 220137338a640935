/*
 * Turns PNG or JPEG bytes into RGBA pixels and pixels back into file bytes, all in memory. decode
 * checks the signature, then the size in the header, and only then pays for the full decode. Both
 * encoders collect the library's output through one callback.
 */
#include "backends/common/stb_pictures.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <limits>

namespace quorane::backend {
namespace {

// The library may deliver a file in several pieces, so each call adds to the end of the Bytes
// passed as context.
void append(void* context, void* data, int size) {
    auto* out = static_cast<platform::Bytes*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

Result<platform::Picture> StbPictures::decode(const platform::Bytes& bytes) {
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return Error{"picture too large"};
    int w = 0, h = 0, n = 0;
    // Only PNG and JPEG are pictures for the app.
    const bool png = bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) return Error{"not a PNG or JPEG picture"};
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n)) return Error{stbi_failure_reason()};
    // Checked before any pixels are allocated. The product is 64-bit so that it cannot overflow:
    // 8000 x 8000 is exactly 64,000,000 and passes, 8001 x 8000 is refused.
    if (w <= 0 || h <= 0 || std::int64_t(w) * h > 64'000'000) return Error{"picture too large"};
    // The final 4 asks for RGBA whatever the file holds; n still receives the file's own channel
    // count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!data) return Error{std::string("cannot decode picture: ") + stbi_failure_reason()};
    platform::Picture p = platform::Picture::blank(w, h);
    std::memcpy(p.pixels.data(), data, std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return p;
}

Result<platform::Bytes> StbPictures::encodePng(const platform::Picture& picture) {
    platform::Bytes out;
    if (picture.width <= 0 || picture.height <= 0) return Error{"empty picture"};
    if (!stbi_write_png_to_func(append, &out, picture.width, picture.height, 4, picture.pixels.data(),
                                picture.width * 4))
        return Error{"cannot encode PNG"};
    return out;
}

Result<platform::Bytes> StbPictures::encodeJpeg(const platform::Picture& picture, int quality) {
    platform::Bytes out;
    if (picture.width <= 0 || picture.height <= 0) return Error{"empty picture"};
    // JPEG has no alpha, so the fourth byte of each pixel is ignored.
    if (!stbi_write_jpg_to_func(append, &out, picture.width, picture.height, 4, picture.pixels.data(), quality))
        return Error{"cannot encode JPEG"};
    return out;
}

}  // namespace quorane::backend
