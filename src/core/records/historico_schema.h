#pragma once
// The layout of the history's record classes, beside the others' in record_schema.h.
#include "core/records/historico_records.h"

namespace quorane::records {

template <>
struct Schema<Pratica> {
    static constexpr const char* name = "Pratica";
    static constexpr auto fields = std::make_tuple(field("data", &Pratica::data), field("tipo", &Pratica::tipo),
                                                   field("minutos", &Pratica::minutos));
};
template <>
struct Schema<Historico> {
    static constexpr const char* name = "Historico";
    static constexpr auto fields = std::make_tuple(field("praticas", &Historico::praticas));
};

}  // namespace quorane::records
