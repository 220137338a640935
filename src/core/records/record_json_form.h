#pragma once
// The JSON form of records, shared by its two document types (nlohmann::json, and ordered_json, whose
// objects keep their fields in declaration order) and by the writer that streams it. Record strings are
// kept as the file had them, and JSON carries valid UTF-8 only.
#include <cstdint>
#include <string>

#include "core/records/record_schema.h"

namespace quorane::records {

// The length of the valid UTF-8 sequence at p (non-ASCII), or 0: no overlong forms, no surrogates, nothing
// past U+10FFFF.
inline int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = *p;
    const int extra = b >= 0xc2 && b < 0xe0 ? 1 : b >= 0xe0 && b < 0xf0 ? 2 : b >= 0xf0 && b < 0xf5 ? 3 : -1;
    if (extra < 0 || end - p <= extra) return 0;
    std::uint32_t cp = b & (0x3f >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (p[i] & 0x3f);
    }
    if (extra == 2 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) return 0;
    if (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) return 0;
    return extra + 1;
}

// Record strings are kept as the file had them; JSON needs valid UTF-8, so anything else shows as U+FFFD.
std::string validUtf8(const std::string& s);

// A record as a JSON document of type J: {"$class": name, field: value ...}.
template <class J>
struct ToJson {
    template <class T>
    static J record(const T& r) {
        J j = J::object();
        j["$class"] = Schema<T>::name;
        records::forEachField<T>([&](const auto& f) { j[f.name] = value(r.*f.member); });
        return j;
    }

    template <class M>
    static J value(const M& m) {
        if constexpr (std::is_same_v<M, std::int32_t> || std::is_same_v<M, bool>) {
            return J(m);
        } else if constexpr (std::is_same_v<M, DateTime>) {
            return J(m.iso());
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            return J(m.ticks);
        } else if constexpr (std::is_same_v<M, OptString>) {
            return m ? J(validUtf8(*m)) : J(nullptr);
        } else if constexpr (IsList<M>::value) {
            if (!m) return J(nullptr);
            J a = J::array();
            for (const auto& e : *m) a.push_back(value<typename IsList<M>::Element>(e));
            return a;
        } else {
            return record(m);
        }
    }
};

}  // namespace quorane::records
