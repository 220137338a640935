// Reading a record file straight into the record classes (see record_decoder.h).
#include "core/records/record_decoder.h"

namespace quorane {
namespace nrbf {

// Indexes the whole stream first, then lets the root's class name choose the record type that
// `root` decodes into.
Result<AnyRecord> Decoder::run() {
    std::uint32_t top = 0;
    if (!index(top)) return Error{error_};
    const Node& node = nodes_[top];
    if (node.kind != Node::Object) return Error{"the root is not an object"};
    const std::string name(classes_[node.size].name);
    // Stays empty when the class is known but decoding fails, which keeps that case apart from an
    // unknown class.
    std::optional<AnyRecord> result;
    const bool known = records::withRootClass(name, [&]<class T>(T*) {
        T r;
        if (root(top, r)) result = std::move(r);
    });
    if (!known) return Error{"the root object is a " + name + ", which is no record class of this app"};
    if (!result) return Error{name + ": " + error_};
    return std::move(*result);
}

}  // namespace nrbf

// Strings are copied into the record, so `bytes` need not outlive the call.
Result<AnyRecord> decodeRecord(std::span<const std::uint8_t> bytes) {
    return nrbf::Decoder(bytes).run();
}

}  // namespace quorane
