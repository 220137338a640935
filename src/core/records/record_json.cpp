// The JSON form of records: {"$class": name, field: value ...}.
#include <cctype>
#include <charconv>
#include <limits>
#include <ostream>
#include <string_view>

#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane {
namespace {

using records::IsList;
using records::IsRecord;
using records::Schema;

// The length of the valid UTF-8 sequence at p (non-ASCII), or 0: no overlong forms, no surrogates, nothing
// past U+10FFFF.
int utf8Length(const unsigned char* p, const unsigned char* end) {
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
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const int n = *p < 0x80 ? 1 : utf8Length(p, end);
        if (n > 0) {
            out.append(reinterpret_cast<const char*>(p), std::size_t(n));
            p += n;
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

// The JSON form written as it is made, laid out as nlohmann's dump(2) lays it out, through a buffer that
// goes to the stream in blocks. Output beyond `limit` bytes stops the writing.
class JsonWriter {
public:
    JsonWriter(std::ostream& out, std::uint64_t limit) : out_(out), limit_(limit) { buf_.reserve(kBlock + 256); }

    template <class T>
    bool record(const T& r, int depth) {
        put("{\n");
        indent(depth + 1);
        put("\"$class\": \"");
        put(Schema<T>::name);
        put("\"");
        records::forEachField<T>([&](const auto& f) {
            put(",\n");
            indent(depth + 1);
            put("\"");
            put(f.name);
            put("\": ");
            value(r.*f.member, depth + 1);
        });
        put("\n");
        indent(depth);
        put("}");
        return flushIfFull();
    }

    bool finish() {
        put("\n");
        written_ += buf_.size();
        if (written_ > limit_) return false;
        out_.write(buf_.data(), std::streamsize(buf_.size()));
        buf_.clear();
        return bool(out_);
    }
    bool overLimit() const { return written_ + buf_.size() > limit_; }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::ostream& out_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::string buf_;
    bool stopped_ = false;

    void put(std::string_view s) { buf_.append(s); }
    void indent(int depth) { buf_.append(std::size_t(2 * depth), ' '); }
    bool flushIfFull() {
        if (stopped_) return false;
        if (buf_.size() < kBlock) return true;
        written_ += buf_.size();
        if (written_ > limit_ || !out_.write(buf_.data(), std::streamsize(buf_.size()))) {
            stopped_ = true;
            return false;
        }
        buf_.clear();
        return true;
    }

    void number(std::int64_t v) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        buf_.append(digits, std::size_t(end - digits));
    }

    // As DateTime::iso() writes it, "YYYY-MM-DDTHH:MM:SS.fffffff", without going through printf.
    void iso(const DateTime& d) {
        const CivilTime c = d.civil();
        char b[] = "\"0000-00-00T00:00:00.0000000\"";
        auto put = [&](int at, std::int64_t v, int width) {
            for (int i = width - 1; i >= 0; --i, v /= 10) b[at + i] = char('0' + v % 10);
        };
        put(1, c.year, 4);
        put(6, c.month, 2);
        put(9, c.day, 2);
        put(12, c.hour, 2);
        put(15, c.minute, 2);
        put(18, c.second, 2);
        put(21, c.subTicks, 7);
        buf_.append(b, sizeof b - 1);
    }

    // A JSON string: escapes as nlohmann writes them, bytes that are not UTF-8 as U+FFFD.
    void text(const std::string& s) {
        static const char hex[] = "0123456789abcdef";
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const auto* end = p + s.size();
        const auto* run = p;  // start of the bytes that go out as they are
        auto flush = [&] { buf_.append(reinterpret_cast<const char*>(run), std::size_t(p - run)); };
        buf_ += '"';
        while (p < end) {
            const unsigned char c = *p;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                if (const int n = utf8Length(p, end)) {
                    p += n;
                    continue;
                }
            }
            flush();
            switch (c) {
                case '"': buf_ += "\\\""; break;
                case '\\': buf_ += "\\\\"; break;
                case '\b': buf_ += "\\b"; break;
                case '\f': buf_ += "\\f"; break;
                case '\n': buf_ += "\\n"; break;
                case '\r': buf_ += "\\r"; break;
                case '\t': buf_ += "\\t"; break;
                default:
                    if (c >= 0x80) {
                        buf_ += "\xEF\xBF\xBD";
                    } else {
                        buf_ += "\\u00";
                        buf_ += hex[c >> 4];
                        buf_ += hex[c & 15];
                    }
            }
            run = ++p;
        }
        flush();
        buf_ += '"';
    }

    template <class M>
    void value(const M& m, int depth) {
        if constexpr (std::is_same_v<M, bool>) {
            put(m ? "true" : "false");
        } else if constexpr (std::is_same_v<M, std::int32_t>) {
            number(m);
        } else if constexpr (std::is_same_v<M, DateTime>) {
            iso(m);
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            number(m.ticks);
        } else if constexpr (std::is_same_v<M, OptString>) {
            if (m) text(*m);
            else put("null");
        } else if constexpr (IsList<M>::value) {
            if (!m) return put("null");
            if (m->empty()) return put("[]");
            put("[\n");
            bool first = true;
            for (const auto& e : *m) {
                if (!first) put(",\n");
                first = false;
                indent(depth + 1);
                value<typename IsList<M>::Element>(e, depth + 1);
                if (!flushIfFull()) return;
            }
            put("\n");
            indent(depth);
            put("]");
        } else {
            record(m, depth);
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

Result<void> writeRecordJson(const AnyRecord& record, std::ostream& out, std::uint64_t limit) {
    JsonWriter w(out, limit);
    const bool ok = std::visit([&](const auto& r) { return w.record(r, 0); }, record) && w.finish();
    if (ok) return {};
    if (!out) return Error{"the output cannot be written"};
    return Error{"its JSON form would be larger than " + std::to_string(limit) + " bytes"};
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
    if (!known) {
        std::string classes;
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
