// The JSON form of records: {"$class": name, field: value ...}.
#include <cctype>
#include <limits>

#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane {
namespace {

using records::IsList;
using records::IsRecord;
using records::Schema;

// Record strings are kept as the file had them; JSON needs valid UTF-8, so anything else shows as U+FFFD.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char b = *p;
        int extra = b < 0x80                ? 0
                    : b >= 0xc2 && b < 0xe0 ? 1
                    : b >= 0xe0 && b < 0xf0 ? 2
                    : b >= 0xf0 && b < 0xf5 ? 3
                                            : -1;
        bool ok = extra >= 0 && end - p > extra;
        if (ok) {
            std::uint32_t cp = extra == 0 ? b : b & (0x3f >> extra);
            for (int i = 1; i <= extra && ok; ++i) {
                ok = (p[i] & 0xc0) == 0x80;
                cp = cp << 6 | (p[i] & 0x3f);
            }
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if (ok && ((extra == 2 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) ||
                       (extra == 3 && (cp < 0x10000 || cp > 0x10ffff))))
                ok = false;
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(p), std::size_t(extra + 1));
            p += extra + 1;
        } else {
            out += "\xEF\xBF\xBD";
            ++p;
        }
    }
    return out;
}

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

// "YYYY-MM-DDTHH:MM:SS" with an optional fraction of one to seven digits, and nothing else.
bool isoShape(const std::string& s) {
    static const char shape[] = "dddd-dd-ddTdd:dd:dd";
    const std::size_t n = sizeof shape - 1;
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
    if (s.size() == n) return true;
    if (s[n] != '.' || s.size() < n + 2 || s.size() > n + 8) return false;
    for (std::size_t i = n + 1; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

class FromJson {
public:
    std::string error;

    template <class T>
    bool record(const nlohmann::json& j, T& out) {
        if (!j.is_object()) return fail(std::string("expected a ") + Schema<T>::name + " object");
        auto cls = j.find("$class");
        if (cls == j.end() || !cls->is_string())
            return fail(std::string("a ") + Schema<T>::name + " object needs \"$class\"");
        if (cls->get<std::string>() != Schema<T>::name)
            return fail("\"$class\" is " + cls->get<std::string>() + " where a " + Schema<T>::name + " belongs");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "$class") continue;
            bool known = false;
            records::forEachField<T>([&](const auto& f) { known = known || it.key() == f.name; });
            if (!known) return fail(std::string(Schema<T>::name) + " has no field \"" + it.key() + "\"");
        }
        return records::allFields<T>([&](const auto& f) {
            auto it = j.find(f.name);
            if (it == j.end()) return fail(std::string(Schema<T>::name) + " lacks the field \"" + f.name + "\"");
            return context(value(*it, out.*f.member), f.name);
        });
    }

private:
    bool fail(std::string what) {
        error = std::move(what);
        return false;
    }
    bool context(bool ok, const std::string& where) {
        if (!ok) error = where + ": " + error;
        return ok;
    }

    template <class M>
    bool value(const nlohmann::json& j, M& out) {
        if constexpr (std::is_same_v<M, std::int32_t>) {
            if (!j.is_number_integer()) return fail("expected an integer");
            if (j.is_number_unsigned()
                    ? j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max())
                    : (j.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                       j.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
                return fail("an integer out of the 32-bit range");
            out = std::int32_t(j.get<std::int64_t>());
            return true;
        } else if constexpr (std::is_same_v<M, bool>) {
            if (!j.is_boolean()) return fail("expected true or false");
            out = j.get<bool>();
            return true;
        } else if constexpr (std::is_same_v<M, DateTime>) {
            const char* expected = "expected a date-time \"YYYY-MM-DDTHH:MM:SS.fffffff\"";
            if (!j.is_string() || !isoShape(j.get<std::string>())) return fail(expected);
            auto d = DateTime::parseIso(j.get<std::string>(), DateTimeKind::Local);
            if (!d) return fail(expected);
            out = *d;
            if (out.ticks == 0) out.kind = DateTimeKind::Unspecified;  // the earliest date is all zero
            return true;
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            if (!j.is_number_integer() ||
                (j.is_number_unsigned() &&
                 j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())))
                return fail("expected a time span in ticks (an integer)");
            out = TimeSpan{j.get<std::int64_t>()};
            return true;
        } else if constexpr (std::is_same_v<M, OptString>) {
            if (j.is_null()) {
                out.reset();
                return true;
            }
            if (!j.is_string()) return fail("expected a string or null");
            out = j.get<std::string>();
            return true;
        } else if constexpr (IsList<M>::value) {
            using E = typename IsList<M>::Element;
            if (j.is_null()) {
                out.reset();
                return true;
            }
            if (!j.is_array()) return fail("expected a list or null");
            std::vector<E> items;
            items.reserve(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                E e{};
                if (!context(value(j[i], e), "element " + std::to_string(i))) return false;
                items.push_back(std::move(e));
            }
            out = std::move(items);
            return true;
        } else {
            return record(j, out);
        }
    }
};

}  // namespace

nlohmann::json recordJson(const AnyRecord& record) {
    return std::visit([](const auto& r) { return ToJson<nlohmann::json>::record(r); }, record);
}

nlohmann::ordered_json recordOrderedJson(const AnyRecord& record) {
    return std::visit([](const auto& r) { return ToJson<nlohmann::ordered_json>::record(r); }, record);
}

Result<AnyRecord> recordFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return Error{"expected a JSON object with \"$class\""};
    auto cls = json.find("$class");
    if (cls == json.end() || !cls->is_string()) return Error{"the object lacks \"$class\""};
    const std::string name = cls->get<std::string>();
    FromJson reader;
    std::optional<AnyRecord> result;
    const bool known = records::withRootClass(name, [&]<class T>(T*) {
        T r;
        if (reader.record(json, r)) result = std::move(r);
    });
    if (!known)
        return Error{"\"" + name +
                     "\" is no record class (one of JejumManager, MomentPray, MomentMed, ListaNotas, Lista, "
                     "ListaMetas, RelogioList, Geral, Read)"};
    if (!result) return Error{reader.error};
    return std::move(*result);
}

}  // namespace quorane
