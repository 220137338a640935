/*
 * Fills a typed record from parsed JSON, accepting it only when the class name, the set of field
 * names and the type of each value agree with the Schema tables. readRoot enters FromJson::record,
 * which checks the object through objectOf and then passes each field to the value overload for
 * its C++ type; nested records, alone or in lists, come back to record. The first mismatch returns
 * false all the way up, while the shared error string gains the path to it.
 */
#pragma once
// Records read back from their JSON form, by the reader of record_json_reader.cpp and the units beside it.
#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <tuple>

#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane::record_json_reading {

using records::Schema;

// "YYYY-MM-DDTHH:MM:SS" with an optional fraction of one to seven digits, and nothing else.
inline bool isoShape(const std::string& s) {
    static const char shape[] = "dddd-dd-ddTdd:dd:dd";
    // Leaves out the terminating null, so n is 19.
    const std::size_t n = sizeof shape - 1;
    if (s.size() < n) return false;
    // The cast matters because isdigit is undefined for negative char values, which bytes above
    // 0x7F can be.
    for (std::size_t i = 0; i < n; ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
    if (s.size() == n) return true;
    // A fraction makes the total 21 to 27 characters: a bare trailing point (20) and an eighth
    // digit (28) are both refused.
    if (s[n] != '.' || s.size() < n + 2 || s.size() > n + 8) return false;
    for (std::size_t i = n + 1; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// The names of T's fields, in declaration order.
template <class T>
constexpr auto fieldNames() {
    return std::apply([](const auto&... f) { return std::array<const char*, sizeof...(f)>{f.name...}; },
                      Schema<T>::fields);
}

// The checks and the leaf values are plain functions, made once; only the walk over each record class's
// fields is made per class.
class FromJson {
public:
    // Meaningful only after a call returned false. It is built from the inside out: a number as
    // the third name of a clock gives "expected a string or null", then "element 2: ...", then
    // "nomes: element 2: ...", and finally "Proposito: nomes: element 2: expected a string or
    // null".
    std::string error;

    template <class T>
    bool record(const nlohmann::json& j, T& out) {
        static constexpr auto names = fieldNames<T>();
        if (!objectOf(j, Schema<T>::name, names.data(), names.size())) return false;
        // Fields are looked up by name, so their order in the JSON is free, but the error reported
        // is that of the first bad field in declaration order. On failure `out` may already hold
        // the fields before it.
        return records::allFields<T>([&](const auto& f) {
            auto it = j.find(f.name);
            if (it == j.end()) return lacks(Schema<T>::name, f.name);
            return context(value(*it, out.*f.member), f.name);
        });
    }

private:
    bool fail(std::string what) {
        error = std::move(what);
        return false;
    }
    bool context(bool ok, const char* where) {
        if (!ok) error = std::string(where) + ": " + error;
        return ok;
    }
    bool lacks(const char* cls, const char* field) {
        return fail(std::string(cls) + " lacks the field \"" + field + "\"");
    }

    // An object of class `cls` whose members are all among `fields` (besides "$class").
    bool objectOf(const nlohmann::json& j, const char* cls, const char* const* fields, std::size_t count) {
        if (!j.is_object()) return fail(std::string("expected a ") + cls + " object");
        auto c = j.find("$class");
        if (c == j.end() || !c->is_string()) return fail(std::string("a ") + cls + " object needs \"$class\"");
        const std::string& name = c->get_ref<const std::string&>();
        if (name != cls) return fail("\"$class\" is " + name + " where a " + cls + " belongs");
        // Refuses unknown keys here, while record refuses missing ones; together they demand
        // exactly the declared fields.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "$class") continue;
            if (std::none_of(fields, fields + count, [&](const char* f) { return key == f; }))
                return fail(std::string(cls) + " has no field \"" + key + "\"");
        }
        return true;
    }

    bool value(const nlohmann::json& j, std::int32_t& out) {
        if (!j.is_number_integer()) return fail("expected an integer");
        // Unsigned values are compared as unsigned first, since converting 18446744073709551615 to
        // a signed 64-bit integer would give -1 and pass the range test.
        if (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max())
                                   : (j.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                      j.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
            return fail("an integer out of the 32-bit range");
        out = std::int32_t(j.get<std::int64_t>());
        return true;
    }
    bool value(const nlohmann::json& j, bool& out) {
        if (!j.is_boolean()) return fail("expected true or false");
        out = j.get<bool>();
        return true;
    }
    bool value(const nlohmann::json& j, DateTime& out) {
        const char* expected = "expected a date-time \"YYYY-MM-DDTHH:MM:SS.fffffff\"";
        // The shape test looks at digits and separators only: month 13 passes it, so the value
        // itself is left to parseIso.
        if (!j.is_string() || !isoShape(j.get_ref<const std::string&>())) return fail(expected);
        auto d = DateTime::parseIso(j.get_ref<const std::string&>(), DateTimeKind::Local);
        if (!d) return fail(expected);
        out = *d;
        if (out.ticks == 0) out.kind = DateTimeKind::Unspecified;  // the earliest date is all zero
        return true;
    }
    // Negative spans are accepted; only unsigned values above the signed 64-bit maximum are
    // refused, before the conversion could wrap them.
    bool value(const nlohmann::json& j, TimeSpan& out) {
        if (!j.is_number_integer() ||
            (j.is_number_unsigned() &&
             j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())))
            return fail("expected a time span in ticks (an integer)");
        out = TimeSpan{j.get<std::int64_t>()};
        return true;
    }
    bool value(const nlohmann::json& j, OptString& out) {
        // Null and "" stay distinct: null empties the optional, "" stores an empty string.
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return fail("expected a string or null");
        out = j.get_ref<const std::string&>();
        return true;
    }
    template <class E>
    bool value(const nlohmann::json& j, OptList<E>& out) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_array()) return fail("expected a list or null");
        // Elements gather in a local vector, so a failing element leaves `out` as it was. An empty
        // array gives a present, empty list, unlike null.
        std::vector<E> items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            E e{};
            if (!value(j[i], e)) return element(i);
            items.push_back(std::move(e));
        }
        out = std::move(items);
        return true;
    }
    template <class T>
    bool value(const nlohmann::json& j, T& out) {
        // Reached for nested records only: the plain overloads win over a template on an equal
        // match, and the OptList one is more specialized. A field type with neither an overload
        // nor a Schema fails to compile here.
        return record(j, out);
    }
    bool element(std::size_t i) {
        error = "element " + std::to_string(i) + ": " + error;
        return false;
    }
};

// Reads one root record.
template <class T>
bool readRoot(FromJson& reader, const nlohmann::json& json, T& out) {
    return reader.record(json, out);
}

// The roots are made in units of their own, a few to a unit (record_json_reader_totals.cpp,
// record_json_reader_notes.cpp, record_json_reader_lists.cpp), so that a change recompiles quickly.
extern template bool readRoot(FromJson&, const nlohmann::json&, JejumManager&);
// Each of these lines needs its explicit instantiation in one of the units, or linking can fail
// for want of a definition. A root class without a line is instantiated where recordFromJson uses
// it.
extern template bool readRoot(FromJson&, const nlohmann::json&, MomentPray&);
extern template bool readRoot(FromJson&, const nlohmann::json&, MomentMed&);
extern template bool readRoot(FromJson&, const nlohmann::json&, RelogioList&);
extern template bool readRoot(FromJson&, const nlohmann::json&, Geral&);
extern template bool readRoot(FromJson&, const nlohmann::json&, Read&);
extern template bool readRoot(FromJson&, const nlohmann::json&, ListaNotas&);
extern template bool readRoot(FromJson&, const nlohmann::json&, Lista&);
extern template bool readRoot(FromJson&, const nlohmann::json&, ListaMetas&);
extern template bool readRoot(FromJson&, const nlohmann::json&, ListaMarcadores&);
extern template bool readRoot(FromJson&, const nlohmann::json&, Historico&);

}  // namespace quorane::record_json_reading
