#pragma once
// Pictures decoded and encoded with the stb image library.
#include "platform/pictures.h"

namespace quorane::backend {

class StbPictures final : public platform::Pictures {
public:
    Result<platform::Picture> decode(const platform::Bytes& bytes) override;
    Result<platform::Bytes> encodePng(const platform::Picture& picture) override;
    Result<platform::Bytes> encodeJpeg(const platform::Picture& picture, int quality) override;
};

}  // namespace quorane::backend
