#pragma once
// SHA-256 in the page: the browser's own digest is asynchronous only, so the page hashes with Debian's
// hash.js (built into the page by scripts/make-web-sha256.py), called synchronously, a piece at a time.
#include <cstdint>

#include "platform/archives.h"

namespace quorane::backend {

class PageSha256 final : public platform::Digest {
public:
    PageSha256();
    ~PageSha256() override;
    PageSha256(const PageSha256&) = delete;
    PageSha256& operator=(const PageSha256&) = delete;

    void add(std::span<const std::uint8_t> bytes) override;
    std::string hex() override;

private:
    int id_;
    std::uint64_t length_ = 0;
    bool done_ = false;
};

}  // namespace quorane::backend
