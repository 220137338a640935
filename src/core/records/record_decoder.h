#pragma once
// Reading a record file straight into the record classes, in two passes over the bytes.
//
// The first pass is the stream's index (nrbf_index.h): the whole stream walked once, its structure checked,
// where each object is defined noted. The second pass starts at the root and decodes each member into the
// field that the record class expects, following references through the index. Strings are copied from the
// input once, into their fields.
//
// An object referred to from several places is decoded at each of them, so every reference reads the same
// value. Every byte the decoded record holds is charged against the memory budget of the stream (the first
// pass's tables included): a small file that refers to one large string a million times is refused instead
// of growing without bound, and so is an array whose claimed length the stream does not hold.
#include <algorithm>
#include <limits>
#include <string_view>

#include "core/records/nrbf_index.h"
#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane::nrbf {

using records::IsList;
using records::IsRecord;
using records::Schema;

inline constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1";
inline constexpr std::int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
inline constexpr std::uint64_t kTicksMask = 0x3fffffffffffffffull;

// The second pass, over the stream's index.
class Decoder : StreamIndex {
public:
    explicit Decoder(std::span<const std::uint8_t> in) : StreamIndex(in) {}

    Result<AnyRecord> run();

    // Decodes the root object into a record of class T: made where it is instantiated, so that the large
    // root classes are made in a unit of their own.
    template <class T>
    bool root(std::uint32_t node, T& out);

private:
    // Per class: the field each member goes to, for the record class it was found to be.
    struct FieldMap {
        const char* of = nullptr;  // the record class's name; null until an object of the class is decoded
        std::vector<std::int8_t> fields;
    };
    std::vector<FieldMap> fieldMaps_;

    // Refuses the stream with the message the pieces make.
    bool refuseJoined(std::initializer_list<std::string_view> pieces) {
        std::string message;
        for (std::string_view piece : pieces) message += piece;
        return refuse(message);
    }

    // Prefixes an error with where it happened; costs nothing on success.
    bool context(bool ok, std::string_view where) {
        if (!ok) error_ = std::string(where) + ": " + error_;
        return ok;
    }

    bool int32(const Item& v, std::int32_t& out) {
        if (v.kind != Item::Primitive) return refuse("not a number");
        std::int64_t x;
        switch (v.primitive) {
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
            case PrimitiveType::Int32:
            case PrimitiveType::Int64:
                x = std::int64_t(v.bits);
                break;
            case PrimitiveType::UInt32:
            case PrimitiveType::UInt64:
                if (v.bits > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                    return refuse("a number out of range");
                x = std::int64_t(v.bits);
                break;
            default:
                return refuse("not an integer");
        }
        if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
            return refuse("a number out of range");
        out = std::int32_t(x);
        return true;
    }

    bool string(const Item& v, OptString& out) {
        if (v.kind == Item::Null) {
            out.reset();
            return true;
        }
        if (v.kind != Item::String) return refuse("not a string");
        if (!charge(v.text.size())) return false;
        out.emplace(v.text);
        return true;
    }

    template <class M>
    bool value(const Item& v, M& out) {
        if constexpr (std::is_same_v<M, std::int32_t>) {
            return int32(v, out);
        } else if constexpr (std::is_same_v<M, bool>) {
            if (v.kind != Item::Primitive || v.primitive != PrimitiveType::Boolean) return refuse("not a bool");
            out = v.bits != 0;
            return true;
        } else if constexpr (std::is_same_v<M, DateTime>) {
            if (v.kind != Item::Primitive || v.primitive != PrimitiveType::DateTime) return refuse("not a date-time");
            const auto ticks = std::int64_t(v.bits & kTicksMask);
            if (ticks > kMaxTicks) return refuse("a date-time out of range");
            const unsigned kind = unsigned(v.bits >> 62);  // 3: local, in the ambiguous hour of a DST change
            out = DateTime{ticks, kind == 0   ? DateTimeKind::Unspecified
                                  : kind == 1 ? DateTimeKind::Utc
                                              : DateTimeKind::Local};
            return true;
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            if (v.kind != Item::Primitive || v.primitive != PrimitiveType::TimeSpan) return refuse("not a time span");
            out = TimeSpan{std::int64_t(v.bits)};
            return true;
        } else if constexpr (std::is_same_v<M, OptString>) {
            return string(v, out);
        } else if constexpr (IsList<M>::value) {
            if (v.kind == Item::Null) {
                out.reset();
                return true;
            }
            if (v.kind != Item::Ref || nodes_[v.bits].kind != Node::Object) return refuse("not a list");
            return list(std::uint32_t(v.bits), out);
        } else {
            // A nested record that is null holds nothing to keep; it reads as a fresh record.
            if (v.kind == Item::Null) {
                out = M{};
                return true;
            }
            if (v.kind != Item::Ref || nodes_[v.bits].kind != Node::Object)
                return refuseJoined({"not an object where a ", Schema<M>::name, " belongs"});
            return record(std::uint32_t(v.bits), out);
        }
    }

    // Which field of T each member of the class goes to (-1: none), or null when the class is not T's or lacks
    // one of its fields. Fields are found by member name, whatever the order the stream gives them in; members
    // that are no field are passed over. Worked out once per class.
    template <class T>
    const std::vector<std::int8_t>* fieldMap(std::uint32_t classIndex) {
        if (fieldMaps_.size() < classes_.size()) fieldMaps_.resize(classes_.size());
        FieldMap& map = fieldMaps_[classIndex];
        if (map.of == Schema<T>::name) return &map.fields;
        const Class& c = classes_[classIndex];
        if (c.name != Schema<T>::name)
            return refuseJoined({"a ", c.name, " where a ", Schema<T>::name, " belongs"}), nullptr;
        std::vector<std::int8_t> made(c.members.size(), -1);
        bool ok = true;
        int k = 0;
        records::forEachField<T>([&](const auto& f) {
            std::size_t found = 0;
            while (found < c.members.size() && c.members[found].name != f.name) ++found;
            if (found == c.members.size()) {
                if (ok) ok = refuseJoined({"class ", c.name, " lacks the member ", f.name});
            } else {
                made[found] = std::int8_t(k);
            }
            ++k;
        });
        if (!ok) return nullptr;
        map.of = Schema<T>::name;
        map.fields = std::move(made);
        return &map.fields;
    }

    // Calls f(item, member index) for each member of the object, in stream order; members under a run of
    // nulls are called with a null.
    template <class F>
    bool members(std::uint32_t node, F&& f) {
        const Node& n = nodes_[node];
        const Class& c = classes_[n.size];
        // The walk is charged as well, a byte a member: an object of many members that the stream refers to
        // many times would otherwise cost time without end, if not memory.
        if (!charge(c.members.size())) return false;
        return at(n.at, [&] {
            for (std::size_t i = 0; i < c.members.size();) {
                Item v;
                if (c.typed && c.members[i].type == BinaryType::Primitive) {
                    v.kind = Item::Primitive;
                    v.primitive = c.members[i].primitive;
                    if (!primitive(v.primitive, v.bits)) return false;
                } else if (!item(v)) {
                    return false;
                }
                const std::size_t run = v.kind == Item::Null ? v.nulls : 1;
                for (std::size_t k = 0; k < run; ++k)
                    if (!f(v, i + k)) return false;
                i += run;
            }
            return true;
        });
    }

    template <class T>
    bool record(std::uint32_t node, T& out) {
        const std::vector<std::int8_t>* map = fieldMap<T>(nodes_[node].size);
        if (!map || !charge(sizeof(T))) return false;
        return members(node, [&](const Item& v, std::size_t i) {
            const int field = (*map)[i];
            if (field < 0) return true;
            int k = 0;
            return records::allFields<T>([&](const auto& f) {
                return k++ != field || value(v, out.*f.member) || context(false, f.name);
            });
        });
    }

    template <class E>
    bool list(std::uint32_t node, OptList<E>& out) {
        const Class& c = classes_[nodes_[node].size];
        // A system class for most producers; a user class of the core library for some.
        if (c.name.substr(0, kListPrefix.size()) != kListPrefix)
            return refuseJoined({"a ", c.name, " where a list belongs"});
        int itemsAt = -1, sizeAt = -1;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            if (c.members[i].name == "_items" && itemsAt < 0) itemsAt = int(i);
            if (c.members[i].name == "_size" && sizeAt < 0) sizeAt = int(i);
        }
        if (itemsAt < 0 || sizeAt < 0) return refuse("a list without _items or _size");
        Item items;
        std::int32_t size = 0;
        const bool ok = members(node, [&](const Item& v, std::size_t i) {
            if (int(i) == itemsAt) items = v;
            if (int(i) == sizeAt) return context(int32(v, size), "_size");
            return true;
        });
        if (!ok) return false;
        if (size < 0) return refuse("a list of negative size");
        std::vector<E> elements;
        if (items.kind == Item::Null) {
            if (size != 0) return refuse("a list without its array");
            out = std::move(elements);
            return true;
        }
        if (items.kind != Item::Ref || nodes_[items.bits].kind != Node::Array)
            return refuse("a list whose _items is not an array");
        const Node& a = nodes_[items.bits];
        if (std::uint32_t(size) > a.size) return refuse("a list larger than its array");
        if (!array(a, std::uint32_t(size), elements)) return false;
        out = std::move(elements);
        return true;
    }

    // The first `size` elements of an array; the rest is spare capacity and is not looked at.
    template <class E>
    bool array(const Node& a, std::uint32_t size, std::vector<E>& out) {
        // Room for what the array's bytes can hold at most, never for what its length claims: an element
        // takes at least one byte, a record (a reference or a definition) at least five, but a run of nulls
        // stands for many; elements beyond the room taken are charged one by one.
        const std::size_t bytes = a.end - a.at;
        const std::size_t room =
            std::min<std::size_t>(size, a.elementType == BinaryType::Primitive ? size
                                        : IsRecord<E>::value                  ? bytes / 5
                                                                               : bytes);
        if (!charge(room * sizeof(E))) return false;
        out.reserve(room);
        auto add = [&](E&& e) {
            if (out.size() >= room && !charge(sizeof(E))) return false;
            out.push_back(std::move(e));
            return true;
        };
        return at(a.at, [&] {
            std::uint32_t i = 0;
            while (i < size) {
                Item v;
                if (a.elementType == BinaryType::Primitive) {
                    v.kind = Item::Primitive;
                    v.primitive = a.primitive;
                    if (!primitive(v.primitive, v.bits)) return false;
                } else if (!item(v)) {
                    return false;
                }
                if (v.kind == Item::Null) {
                    const std::uint32_t run = std::min(v.nulls, size - i);
                    if constexpr (IsRecord<E>::value) {
                        // A null entry holds nothing; the others are kept.
                        if (!charge(1)) return false;
                    } else if constexpr (std::is_same_v<E, OptString>) {
                        for (std::uint32_t k = 0; k < run; ++k)
                            if (!add(OptString{})) return false;
                    } else {
                        E x{};
                        return value(v, x) || context(false, "element " + std::to_string(i));
                    }
                    i += run;
                    continue;
                }
                E x{};
                if (!value(v, x)) return context(false, "element " + std::to_string(i));
                if (!add(std::move(x))) return false;
                ++i;
            }
            return true;
        });
    }
};


template <class T>
bool Decoder::root(std::uint32_t node, T& out) {
    return record(node, out);
}

// The roots are made in units of their own, a few to a unit (record_decoder_lists.cpp, ...), so that a change
// to one recompiles quickly.
extern template bool Decoder::root(std::uint32_t, JejumManager&);
extern template bool Decoder::root(std::uint32_t, MomentPray&);
extern template bool Decoder::root(std::uint32_t, MomentMed&);
extern template bool Decoder::root(std::uint32_t, RelogioList&);
extern template bool Decoder::root(std::uint32_t, Geral&);
extern template bool Decoder::root(std::uint32_t, Read&);
extern template bool Decoder::root(std::uint32_t, ListaNotas&);
extern template bool Decoder::root(std::uint32_t, ListaMarcadores&);
extern template bool Decoder::root(std::uint32_t, Lista&);
extern template bool Decoder::root(std::uint32_t, ListaMetas&);
extern template bool Decoder::root(std::uint32_t, Historico&);

}  // namespace quorane::nrbf
