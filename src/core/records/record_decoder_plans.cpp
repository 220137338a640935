// The decoding of the prayer clock, the general record and the reading plan, made apart from the other root
// records.
#include "core/records/record_decoder.h"

namespace quorane::nrbf {

template bool Decoder::root(std::uint32_t, RelogioList&);
template bool Decoder::root(std::uint32_t, Geral&);
template bool Decoder::root(std::uint32_t, Read&);

}  // namespace quorane::nrbf
