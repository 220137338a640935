/*
 * Converts between encoded picture bytes and four-channel, eight-bit pixels with stb. Decoding
 * reads the header first and applies the size budget before stb allocates any pixels, then copies
 * stb's result into a Picture. Encoding lets stb push its output through append into a Bytes that
 * the caller receives.
 */
#include "backends/common/stb_pictures.h"

#include "backends/common/picture_budget.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <limits>

namespace quorane::backend {
namespace {

// stb may deliver one picture in several calls, so each piece goes after the last.
void append(void* context, void* data, int size) {
    auto* out = static_cast<platform::Bytes*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

Result<platform::Picture> StbPictures::decode(const platform::Bytes& bytes) {
    // stb takes the length as an int, so a longer input would not survive the casts below.
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return Error{"picture too large"};
    int w = 0, h = 0, n = 0;
    // Only PNG and JPEG are pictures for the app; their size is known from the header before any decoding.
    auto header = readPictureHeader(bytes);
    if (!header) return Error{header.error()};
    if (auto fits = fitsWholeDecoding(*header); !fits) return Error{fits.error()};
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n)) return Error{stbi_failure_reason()};
    // The budget was checked on the header's size, so stb must agree with it before it decodes.
    if (w != header->width || h != header->height) return Error{"a damaged picture"};
    // The final 4 asks for four channels whatever the file holds; n still receives the file's own
    // count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!data) return Error{std::string("cannot decode picture: ") + stbi_failure_reason()};
    platform::Picture p = platform::Picture::blank(w, h);
    // A 2 by 3 picture copies 24 bytes.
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

// stb ignores the fourth channel here, so transparency is lost.
Result<platform::Bytes> StbPictures::encodeJpeg(const platform::Picture& picture, int quality) {
    platform::Bytes out;
    if (picture.width <= 0 || picture.height <= 0) return Error{"empty picture"};
    if (!stbi_write_jpg_to_func(append, &out, picture.width, picture.height, 4, picture.pixels.data(), quality))
        return Error{"cannot encode JPEG"};
    return out;
}

}  // namespace quorane::backend
