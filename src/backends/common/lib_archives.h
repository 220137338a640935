#pragma once
// Archives through libarchive (zips written; zips, tars and gzipped tars read) and SHA-256 through
// libcrypto, on the file layer's streams.
#include "platform/archives.h"

namespace quorane::backend {

class LibArchives final : public platform::Archives {
public:
    Result<std::unique_ptr<platform::ArchiveReader>> openRead(platform::ReadStream& in) override;
    Result<std::unique_ptr<platform::ArchiveWriter>> openWrite(platform::WriteStream& out) override;
    std::unique_ptr<platform::Digest> sha256() override;
};

}  // namespace quorane::backend
