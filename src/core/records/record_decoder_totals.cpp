// The decoding of the fast and the prayer and meditation totals, made apart from the other root records.
#include "core/records/record_decoder.h"

namespace quorane::nrbf {

template bool Decoder::root(std::uint32_t, JejumManager&);
template bool Decoder::root(std::uint32_t, MomentPray&);
template bool Decoder::root(std::uint32_t, MomentMed&);

}  // namespace quorane::nrbf
