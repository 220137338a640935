/*
 * Describes each record class as a compile-time tuple of field names and member pointers, so that
 * generic code can walk a record without knowing its class. QUORANE_SCHEMA fills a Schema
 * specialization per class; forEachField and allFields unfold its tuple in order, and
 * withRootClass goes from a class name at run time to a type. IsRecord and IsList let templates
 * choose a treatment by field type. The names serve as JSON keys and "$class" values, so changing
 * one changes the stored form.
 */
#pragma once
// The layout of every record class as data: its class name and its fields in declaration order. The codec
// and the JSON form are written once against this description.
#include <tuple>
#include <type_traits>

#include "core/records/records.h"

namespace quorane::records {

template <class C, class M>
struct Field {
    const char* name;
    // Applied to an object as `r.*f.member`, it gives access to the field itself, for reading or
    // assigning.
    M C::*member;
    using Type = M;
};
// Deduces both types from the member pointer: field("horas", &MomentPray::horas) yields a
// Field<MomentPray, TimeSpan>.
template <class C, class M>
constexpr Field<C, M> field(const char* name, M C::*member) {
    return {name, member};
}

// Left undefined for other types, so that using it with a class that has no table fails to
// compile, and IsRecord can detect the absence.
template <class T>
struct Schema;  // specialized below: `name` and `fields`

// `#T` turns the C++ class name into the "$class" text, so renaming a struct also renames it in
// the JSON.
#define QUORANE_SCHEMA(T, ...)                                       \
    template <>                                                      \
    struct Schema<T> {                                               \
        static constexpr const char* name = #T;                      \
        static constexpr auto fields = std::make_tuple(__VA_ARGS__); \
    }

QUORANE_SCHEMA(JejumManager, field("Inicio", &JejumManager::Inicio), field("Termino", &JejumManager::Termino),
               field("horas", &JejumManager::horas), field("totalJejum", &JejumManager::totalJejum),
               field("totalHoras", &JejumManager::totalHoras));
QUORANE_SCHEMA(MomentPray, field("total", &MomentPray::total), field("horas", &MomentPray::horas),
               field("record", &MomentPray::record), field("last", &MomentPray::last));
// The writer emits `last` before `record` here and the reverse for MomentPray; the JSON reader
// takes either order, as it searches by name.
QUORANE_SCHEMA(MomentMed, field("total", &MomentMed::total), field("horas", &MomentMed::horas),
               field("last", &MomentMed::last), field("record", &MomentMed::record));
QUORANE_SCHEMA(Note, field("titulo", &Note::titulo), field("texto", &Note::texto), field("idColor", &Note::idColor),
               field("data", &Note::data));
QUORANE_SCHEMA(ListaNotas, field("notas", &ListaNotas::notas));
QUORANE_SCHEMA(Nomes, field("nome", &Nomes::nome), field("pedido", &Nomes::pedido),
               field("pathPhoto", &Nomes::pathPhoto), field("prayers", &Nomes::prayers),
               field("ultimaOracao", &Nomes::ultimaOracao));
QUORANE_SCHEMA(Lista, field("nomes", &Lista::nomes));
QUORANE_SCHEMA(Goals, field("title", &Goals::title), field("texto", &Goals::texto),
               field("pathPhoto", &Goals::pathPhoto), field("Concluida", &Goals::Concluida),
               field("prayers", &Goals::prayers), field("ultimaOracao", &Goals::ultimaOracao));
QUORANE_SCHEMA(ListaMetas, field("metas", &ListaMetas::metas));
QUORANE_SCHEMA(RelogioOracao, field("intervalo", &RelogioOracao::intervalo), field("data", &RelogioOracao::data),
               field("nomes", &RelogioOracao::nomes), field("check", &RelogioOracao::check));
// Proposito is a record held directly, not an optional, so the JSON reader accepts neither null
// nor a missing field for it.
QUORANE_SCHEMA(RelogioList, field("Proposito", &RelogioList::Proposito));
QUORANE_SCHEMA(Geral, field("ViewStory", &Geral::ViewStory), field("Transitions", &Geral::Transitions));
QUORANE_SCHEMA(Read, field("lista", &Read::lista));
// The marks on verses.
QUORANE_SCHEMA(Marcador, field("idBiblia", &Marcador::idBiblia), field("nomeBiblia", &Marcador::nomeBiblia),
               field("livro", &Marcador::livro), field("capitulo", &Marcador::capitulo),
               field("versiculo", &Marcador::versiculo), field("ate", &Marcador::ate), field("tipo", &Marcador::tipo),
               field("cor", &Marcador::cor), field("data", &Marcador::data), field("texto", &Marcador::texto));
QUORANE_SCHEMA(ListaMarcadores, field("marcadores", &ListaMarcadores::marcadores));

#undef QUORANE_SCHEMA

}  // namespace quorane::records

#include "core/records/historico_schema.h"

namespace quorane::records {

// Falls back to false when Schema<T>::name cannot be formed. The specialization must be visible
// before the first use for a class, since the answer is then fixed.
template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(Schema<T>::name)>> : std::true_type {};

template <class T>
struct IsList : std::false_type {};
// Matches an optional vector only; OptString is an optional too, but it is no list and has no
// Element.
template <class E>
struct IsList<OptList<E>> : std::true_type {
    using Element = E;
};

// Calls f(field) for every field of T, in declaration order.
template <class T, class F>
void forEachField(F&& f) {
    // The comma fold runs strictly left to right, which the JSON writer relies on for field order.
    std::apply([&](const auto&... fs) { (f(fs), ...); }, Schema<T>::fields);
}
// As forEachField, stopping at the first call that returns false.
template <class T, class F>
bool allFields(F&& f) {
    // The && fold skips the remaining fields after a false, and gives true for a class with no
    // fields.
    return std::apply([&](const auto&... fs) { return (f(fs) && ...); }, Schema<T>::fields);
}

// Calls f(static_cast<T*>(nullptr)) with the root record class named `name`; false when none is.
template <class F>
bool withRootClass(const std::string& name, F&& f) {
    bool found = false;
    // The null pointer carries only the type T and must not be dereferenced. For "Lista", indices
    // 0 to 3 do not match, index 4 calls f, and `found` keeps the later ones from being compared.
    auto one = [&]<class T>(T* tag) {
        if (!found && name == Schema<T>::name) {
            found = true;
            f(tag);
        }
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (one(static_cast<std::variant_alternative_t<I, AnyRecord>*>(nullptr)), ...);
    }
    (std::make_index_sequence<std::variant_size_v<AnyRecord>>{});
    // Tells whether the name matched, not whether f succeeded. Nested classes such as Note have a
    // Schema but give false, as they are no alternatives of AnyRecord.
    return found;
}

}  // namespace quorane::records
