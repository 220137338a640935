#pragma once
// What a picture's header says about its decoding, read before any pixel is decoded, and the memory budget
// a picture decoded whole (not row by row) must fit: the 8-bit RGBA result, and for a 16-bit or an
// interlaced PNG the larger working copies the decoder keeps beside it.
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::backend {

struct PictureHeader {
    std::int64_t width = 0, height = 0;
    bool png = false, jpeg = false;
    bool sixteenBit = false;  // a PNG with 16 bits a channel
    bool interlaced = false;  // a PNG in passes
};

// The most pixels a picture may have, whichever way it is decoded.
inline constexpr std::int64_t kMaxPicturePixels = 64'000'000;
// The most pixels of a picture decoded whole, counted in 8-bit pictures: a 16-bit or an interlaced PNG
// counts twice (both: four times).
inline constexpr std::int64_t kMaxWholePicturePixels = 40'000'000;

// The header of a PNG (its IHDR chunk) or a JPEG (its frame header); an error for anything else or a header
// that is cut short.
Result<PictureHeader> readPictureHeader(const platform::Bytes& bytes);

// Whether the picture may be decoded whole; the error says "picture too large".
Result<void> fitsWholeDecoding(const PictureHeader& header);

}  // namespace quorane::backend
