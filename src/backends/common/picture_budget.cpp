/*
 * Reads the size and kind of a PNG or JPEG straight from its first bytes, then judges whether
 * those numbers allow decoding the picture whole. The first step fills a PictureHeader or gives an
 * error; the second needs only that header, so a picture too large is turned away before any pixel
 * memory is taken.
 */
#include "backends/common/picture_budget.h"

namespace quorane::backend {
namespace {

std::uint32_t bigEndian32(const platform::Bytes& b, std::size_t at) {
    // The cast comes before the shift, since a byte shifted by 24 as a plain int could reach the
    // sign bit. The caller checks that the bytes exist. Bytes 0, 0, 1, 0x90 give 400.
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::uint32_t bigEndian16(const platform::Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 8 | b[at + 1];
}

}  // namespace

Result<PictureHeader> readPictureHeader(const platform::Bytes& bytes) {
    PictureHeader h;
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data, 4 of checksum. The width therefore starts at 8 + 4 + 4 = 16.
    if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin())) {
        // The first chunk is IHDR: width, height, bit depth, colour type, compression, filter, interlace.
        if (bytes.size() < 33 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
            return Error{"a PNG picture without its header"};
        h.png = true;
        h.width = bigEndian32(bytes, 16);
        h.height = bigEndian32(bytes, 20);
        h.sixteenBit = bytes[24] == 16;
        h.interlaced = bytes[28] != 0;
        return h;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        // Segments up to the first frame header (SOF0 to SOF15, but DHT, JPG and DAC).
        std::size_t at = 2;
        while (at + 4 <= bytes.size()) {
            if (bytes[at] != 0xFF) return Error{"a damaged JPEG picture"};
            const std::uint8_t marker = bytes[at + 1];
            if (marker == 0xFF) {  // fill byte
                ++at;
                continue;
            }
            const std::size_t length = bigEndian16(bytes, at + 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // The height and width end at byte at + 8, so nine bytes must be there.
                if (at + 9 > bytes.size()) break;
                h.jpeg = true;
                h.height = bigEndian16(bytes, at + 5);
                h.width = bigEndian16(bytes, at + 7);
                return h;
            }
            if (length < 2) return Error{"a damaged JPEG picture"};
            // The length counts its own two bytes but not the two of the marker: a segment at 2
            // with length 16 is followed by one at 20.
            at += 2 + length;
        }
        return Error{"a JPEG picture without its frame header"};
    }
    return Error{"not a PNG or JPEG picture"};
}

Result<void> fitsWholeDecoding(const PictureHeader& header) {
    const std::int64_t pixels = header.width * header.height;
    // A 5000 by 5000 picture has 25 million pixels and passes at 8 bits; at 16 bits it weighs 50
    // million and is refused.
    const std::int64_t weight = (header.sixteenBit ? 2 : 1) * (header.interlaced ? 2 : 1);
    if (header.width <= 0 || header.height <= 0) return Error{"an empty picture"};
    if (pixels > kMaxPicturePixels || pixels * weight > kMaxWholePicturePixels) return Error{"picture too large"};
    return {};
}

}  // namespace quorane::backend
