#include "core/records/record_encoder.h"

namespace quorane {
using namespace record_encoding;

Result<void> encodeRecord(const AnyRecord& record, const RecordSink& sink) {
    return std::visit([&](const auto& r) { return encodeRoot(r, sink); }, record);
}

Result<platform::Bytes> encodeRecord(platform::Serializer&, const AnyRecord& record) {
    // A first pass counts the bytes, so that the buffer is made once, at its size.
    std::size_t size = 0;
    auto counted = encodeRecord(record, [&size](std::span<const std::uint8_t> piece) -> Result<void> {
        size += piece.size();
        return {};
    });
    if (!counted) return Error{counted.error()};
    platform::Bytes out;
    out.reserve(size);
    auto encoded = encodeRecord(record, [&out](std::span<const std::uint8_t> piece) -> Result<void> {
        out.insert(out.end(), piece.begin(), piece.end());
        return {};
    });
    if (!encoded) return Error{encoded.error()};
    return out;
}

}  // namespace quorane
