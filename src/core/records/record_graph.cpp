// Record classes -> object graphs of the serializer (see record_stream_types.h for their shapes).
#include "core/records/record_graph.h"

namespace quorane {

// The record classes' library, the same in every file the app writes. Readers accept any library name.
const char* const kRecordLibrary = "Quorane.Records, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

using namespace record_graph;

std::string records::fieldError(const char* field, const char* what) {
    return std::string(field) + ": " + what;
}

std::string recordClassName(const AnyRecord& record) {
    return std::visit([](const auto& r) { return std::string(Schema<std::decay_t<decltype(r)>>::name); }, record);
}

Result<ObjectGraph> recordToGraph(const AnyRecord& record) {
    Builder b;
    b.graph.root = std::visit([&](const auto& r) { return graphRoot(b, r); }, record);
    if (!b.error.empty()) return Error{b.error};
    return std::move(b.graph);
}

// The serializer is unnamed because decoding does not use it; the call goes on to the overload
// that takes the bytes alone.
Result<AnyRecord> decodeRecord(platform::Serializer&, std::span<const std::uint8_t> bytes) {
    return decodeRecord(bytes);
}

}  // namespace quorane
