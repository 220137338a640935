#include "backends/web/page_sha256.h"

#include <algorithm>
#include <cstdlib>

#include <emscripten.h>

namespace {

// The page keeps each digest under way by a number.
EM_JS(int, quoraneDigestStart, (), {
    const q = Module.quorane;
    if (!q.digests) q.digests = {next: 1, open: new Map()};
    const id = q.digests.next++;
    q.digests.open.set(id, Module.quoraneSha256());
    return id;
});

EM_JS(void, quoraneDigestAdd, (int id, const unsigned char* bytes, int length), {
    Module.quorane.digests.open.get(id).update(HEAPU8.subarray(bytes, bytes + length));
});

// The digest in hexadecimal (a string the caller frees), once `length` bytes went in; the digest is let go.
EM_JS(char*, quoraneDigestEnd, (int id, double length), {
    const open = Module.quorane.digests.open;
    const hex = Module.quoraneSha256.hex(open.get(id), length);
    open.delete(id);
    return allocateUTF8(hex);
});

EM_JS(void, quoraneDigestDrop, (int id), { Module.quorane.digests.open.delete(id); });

// hash.js copies what it is given into an array of its own: pieces of this size keep that array small.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

namespace quorane::backend {

PageSha256::PageSha256() : id_(quoraneDigestStart()) {}

PageSha256::~PageSha256() {
    if (!done_) quoraneDigestDrop(id_);
}

void PageSha256::add(std::span<const std::uint8_t> bytes) {
    if (done_) return;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const auto piece = bytes.subspan(at, std::min(kPiece, bytes.size() - at));
        quoraneDigestAdd(id_, piece.data(), static_cast<int>(piece.size()));
    }
    length_ += bytes.size();
}

std::string PageSha256::hex() {
    if (done_) return {};
    done_ = true;
    char* text = quoraneDigestEnd(id_, static_cast<double>(length_));
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace quorane::backend
