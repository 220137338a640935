// The JSON form of records as documents whose objects keep their fields in declaration order.
#include "core/records/record_file.h"
#include "core/records/record_json_form.h"

namespace quorane {

nlohmann::ordered_json recordOrderedJson(const AnyRecord& record) {
    return std::visit([](const auto& r) { return records::ToJson<nlohmann::ordered_json>::record(r); }, record);
}

}  // namespace quorane
