// The JSON form of the root records that hold lists of records, written apart from the others.
#include "core/records/record_json_writer.h"

namespace quorane::record_json_writing {

template bool writeRoot(JsonWriter&, const ListaNotas&);
template bool writeRoot(JsonWriter&, const Lista&);
template bool writeRoot(JsonWriter&, const ListaMetas&);
template bool writeRoot(JsonWriter&, const ListaMarcadores&);
template bool writeRoot(JsonWriter&, const Historico&);

}  // namespace quorane::record_json_writing
