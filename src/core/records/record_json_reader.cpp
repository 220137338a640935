// Records read back from their JSON form, checked against the record classes field by field.
#include "core/records/record_json_reader.h"

namespace quorane {
using namespace record_json_reading;

Result<AnyRecord> recordFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return Error{"expected a JSON object with \"$class\""};
    auto cls = json.find("$class");
    if (cls == json.end() || !cls->is_string()) return Error{"the object lacks \"$class\""};
    const std::string name = cls->get<std::string>();
    FromJson reader;
    // Stays empty when readRoot fails, which is a different case from an unknown name: `known` is
    // then true and reader.error holds the reason. A plain AnyRecord would start out as a
    // JejumManager and hide the failure.
    std::optional<AnyRecord> result;
    const bool known = records::withRootClass(name, [&]<class T>(T*) {
        T r;
        if (readRoot(reader, json, r)) result = std::move(r);
    });
    if (!known) {
        std::string classes;
        // Joins the class names of AnyRecord's alternatives in variant order; index 0 alone goes
        // without the comma, giving "JejumManager, MomentPray, ...".
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((classes += (I ? ", " : "") + std::string(Schema<std::variant_alternative_t<I, AnyRecord>>::name)), ...);
        }
        (std::make_index_sequence<std::variant_size_v<AnyRecord>>{});
        return Error{"\"" + name + "\" is no record class (one of " + classes + ")"};
    }
    if (!result) return Error{reader.error};
    return std::move(*result);
}

}  // namespace quorane
