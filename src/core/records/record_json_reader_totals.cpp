// The root records that hold no long lists, read back from their JSON form apart from the others.
#include "core/records/record_json_reader.h"

namespace quorane::record_json_reading {

template bool readRoot(FromJson&, const nlohmann::json&, JejumManager&);
template bool readRoot(FromJson&, const nlohmann::json&, MomentPray&);
template bool readRoot(FromJson&, const nlohmann::json&, MomentMed&);
template bool readRoot(FromJson&, const nlohmann::json&, RelogioList&);
template bool readRoot(FromJson&, const nlohmann::json&, Geral&);
template bool readRoot(FromJson&, const nlohmann::json&, Read&);

}  // namespace quorane::record_json_reading
