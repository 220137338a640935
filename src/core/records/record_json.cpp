// The JSON form of records as documents: {"$class": name, field: value ...}.
#include "core/records/record_file.h"
#include "core/records/record_json_form.h"

namespace quorane {

namespace records {

std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // utf8Length gives 0 for ASCII, so bytes below 0x80 are counted here.
        const int n = *p < 0x80 ? 1 : utf8Length(p, end);
        if (n > 0) {
            out.append(reinterpret_cast<const char*>(p), std::size_t(n));
            p += n;
        } else {
            // U+FFFD in UTF-8. Only one byte is skipped, so a good character after a bad byte
            // survives: C3 41 gives U+FFFD, then "A".
            out += "\xEF\xBF\xBD";
            ++p;
        }
    }
    return out;
}

}  // namespace records

nlohmann::json recordJson(const AnyRecord& record) {
    return std::visit([](const auto& r) { return records::ToJson<nlohmann::json>::record(r); }, record);
}

}  // namespace quorane
