#pragma once
// Record classes -> object graphs of the serializer, made by the builder of record_graph.cpp and the units beside it.
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "core/records/nrbf_format.h"
#include "core/records/record_file.h"
#include "core/records/record_stream_types.h"

namespace quorane::record_graph {

using namespace records;

class Builder {
public:
    ObjectGraph graph;
    std::string error;

    template <class T>
    Value record(const T& r) {
        const std::uint32_t cls = recordClass<T>();
        std::array<Value, std::tuple_size_v<decltype(Schema<T>::fields)>> members;
        std::size_t k = 0;
        records::forEachField<T>([&](const auto& f) { members[k++] = value(r.*f.member, f.name); });
        return graph.addObject(cls, members);
    }

private:
    // The classes made so far, by the address of their name: a graph holds only a few.
    std::vector<std::pair<const void*, std::uint32_t>> classes_;

    std::uint32_t* knownClass(const void* key) {
        for (auto& [k, index] : classes_)
            if (k == key) return &index;
        return nullptr;
    }

    template <class T>
    std::uint32_t recordClass() {
        if (std::uint32_t* known = knownClass(Schema<T>::name)) return *known;
        std::vector<std::string> names;
        std::vector<TypeInfo> types;
        records::forEachField<T>([&](const auto& f) {
            names.emplace_back(f.name);
            types.push_back(memberType<typename std::decay_t<decltype(f)>::Type>());
        });
        const std::uint32_t index =
            graph.addClass({Schema<T>::name, kRecordLibrary, std::move(names), std::move(types)});
        classes_.emplace_back(Schema<T>::name, index);
        return index;
    }

    template <class E>
    std::uint32_t listClass() {
        static const char key = 0;  // one per element type
        if (std::uint32_t* known = knownClass(&key)) return *known;
        const std::uint32_t index =
            graph.addClass({listClassName<E>(),
                            {},
                            {"_items", "_size", "_version"},
                            {itemsType<E>(), memberType<std::int32_t>(), memberType<std::int32_t>()}});
        classes_.emplace_back(&key, index);
        return index;
    }

    Value dateTime(const DateTime& d, const char* name) {
        if (d.ticks < 0 || d.ticks > kMaxTicks || std::uint8_t(d.kind) > 2) {
            if (error.empty()) error = fieldError(name, "a date-time out of the range of the format");
            return Value::dateTime(0);
        }
        return Value::dateTime(std::uint64_t(d.ticks) | std::uint64_t(d.kind) << 62);
    }

    template <class M>
    Value value(const M& m, const char* name) {
        if constexpr (std::is_same_v<M, std::int32_t>)
            return Value::int32(m);
        else if constexpr (std::is_same_v<M, bool>)
            return Value::boolean(m);
        else if constexpr (std::is_same_v<M, DateTime>)
            return dateTime(m, name);
        else if constexpr (std::is_same_v<M, TimeSpan>)
            return Value::timeSpan(m.ticks);
        else if constexpr (std::is_same_v<M, OptString>)
            return m ? graph.addString(*m) : Value{};
        else if constexpr (IsList<M>::value)
            return m ? list(*m, name) : Value{};
        else
            return record(m);
    }

    template <class E>
    Value list(const std::vector<E>& items, const char* name) {
        if (items.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) {
            if (error.empty()) error = fieldError(name, "too many elements");
            return Value{};
        }
        const std::uint32_t cls = listClass<E>();
        if constexpr (IsRecord<E>::value) {
            // The bulk of a graph: room for all the elements' members and strings at once.
            constexpr std::size_t fields = std::tuple_size_v<decltype(Schema<E>::fields)>;
            std::size_t strings = 0;
            records::forEachField<E>(
                [&](const auto& f) { strings += std::is_same_v<typename std::decay_t<decltype(f)>::Type, OptString>; });
            graph.objects.reserve(graph.objects.size() + items.size() + 1);
            graph.values.reserve(graph.values.size() + items.size() * (fields + 1) + 3);
            graph.strings.reserve(graph.strings.size() + items.size() * strings);
        }
        std::vector<Value> elements;
        elements.reserve(items.size());
        for (const E& e : items) {
            if constexpr (std::is_same_v<E, bool>)
                elements.push_back(Value::boolean(e));
            else
                elements.push_back(value(e, name));
        }
        const auto n = std::int32_t(items.size());
        const Value array = graph.addArray(elementType<E>(), std::uint32_t(n), elements);
        // `_version` counts the changes of a list; a list built by adding its elements one by one has
        // made as many changes as it has elements.
        const Value members[] = {array, Value::int32(n), Value::int32(n)};
        return graph.addObject(cls, members);
    }
};

// The object of one root record, added to the builder's graph.
template <class T>
Value graphRoot(Builder& builder, const T& root) {
    return builder.record(root);
}

// The roots are made in units of their own, a few to a unit (record_graph_totals.cpp, record_graph_notes.cpp,
// record_graph_lists.cpp), so that a change recompiles quickly.
extern template Value graphRoot(Builder&, const JejumManager&);
extern template Value graphRoot(Builder&, const MomentPray&);
extern template Value graphRoot(Builder&, const MomentMed&);
extern template Value graphRoot(Builder&, const RelogioList&);
extern template Value graphRoot(Builder&, const Geral&);
extern template Value graphRoot(Builder&, const Read&);
extern template Value graphRoot(Builder&, const ListaNotas&);
extern template Value graphRoot(Builder&, const Lista&);
extern template Value graphRoot(Builder&, const ListaMetas&);
extern template Value graphRoot(Builder&, const ListaMarcadores&);
extern template Value graphRoot(Builder&, const Historico&);

}  // namespace quorane::record_graph
