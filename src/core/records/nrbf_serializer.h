#pragma once
// The serializer of object graphs: MS-NRBF streams, written the way the format's reference formatter writes
// them and read tolerantly (any library name, metadata with or without member types, reused class metadata,
// forward references, null runs, the array forms of every standard producer).
//
// Damaged or hostile input never crashes, hangs or makes the reader allocate much more than the input's
// own size: every claimed length is checked against the bytes that remain.
#include "platform/serializer.h"

namespace quorane {

class NrbfSerializer final : public platform::Serializer {
public:
    Result<platform::Bytes> serialize(const platform::ObjectGraph& graph) override;
    Result<platform::ObjectGraph> deserialize(std::span<const std::uint8_t> bytes) override;
};

}  // namespace quorane
