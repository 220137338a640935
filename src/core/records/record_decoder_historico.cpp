// The decoding of the history of practice, made apart from the other root records.
#include "core/records/record_decoder.h"

namespace quorane::nrbf {

template bool Decoder::root(std::uint32_t, Historico&);

}  // namespace quorane::nrbf
