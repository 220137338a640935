/*
 * Hashes one whole buffer in a single step, using a fresh digest.
 */
#include "platform/archives.h"

namespace quorane::platform {

std::string sha256Hex(Archives& archives, std::span<const std::uint8_t> bytes) {
    auto digest = archives.sha256();
    digest->add(bytes);
    return digest->hex();
}

}  // namespace quorane::platform
