// The JSON form of records written to a stream as it is made, with no document in between.
#include "core/records/record_json_writer.h"

namespace quorane {
using namespace record_json_writing;

Result<void> writeRecordJson(const AnyRecord& record, std::ostream& out, std::uint64_t limit) {
    JsonWriter w(out, limit);
    const bool ok = std::visit([&](const auto& r) { return writeRoot(w, r); }, record) && w.finish();
    if (ok) return {};
    if (!out) return Error{"the output cannot be written"};
    return Error{"its JSON form would be larger than " + std::to_string(limit) + " bytes"};
}

}  // namespace quorane
