// The decoding of the names book and the goals, made apart from the other root records.
#include "core/records/record_decoder.h"

namespace quorane::nrbf {

template bool Decoder::root(std::uint32_t, Lista&);
template bool Decoder::root(std::uint32_t, ListaMetas&);

}  // namespace quorane::nrbf
