// The root records that hold lists of records, read back from their JSON form apart from the others.
#include "core/records/record_json_reader.h"

namespace quorane::record_json_reading {

template bool readRoot(FromJson&, const nlohmann::json&, Lista&);
template bool readRoot(FromJson&, const nlohmann::json&, ListaMetas&);
template bool readRoot(FromJson&, const nlohmann::json&, Historico&);

}  // namespace quorane::record_json_reading
