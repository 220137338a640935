#pragma once
// The platform's archives served without libarchive: zips read and written by the page's own reader and
// writer (stb's inflater and compressor), and SHA-256 from the digest the caller gives (the page's runs in
// the browser).
#include <functional>

#include "platform/archives.h"

namespace quorane::backend {

class ZipArchives final : public platform::Archives {
public:
    using MakeDigest = std::function<std::unique_ptr<platform::Digest>()>;
    explicit ZipArchives(MakeDigest sha256) : sha256_(std::move(sha256)) {}

    Result<std::unique_ptr<platform::ArchiveReader>> openRead(platform::ReadStream& in) override;
    Result<std::unique_ptr<platform::ArchiveWriter>> openWrite(platform::WriteStream& out) override;
    std::unique_ptr<platform::Digest> sha256() override { return sha256_(); }

private:
    MakeDigest sha256_;
};

}  // namespace quorane::backend
