// The reading back from JSON of the diary and the marks on verses, made apart from the other root records.
#include "core/records/record_json_reader.h"

namespace quorane::record_json_reading {

template bool readRoot(FromJson&, const nlohmann::json&, ListaNotas&);
template bool readRoot(FromJson&, const nlohmann::json&, ListaMarcadores&);

}  // namespace quorane::record_json_reading
