// The decoding of the diary and the marks on verses, made apart from the other root records.
#include "core/records/record_decoder.h"

namespace quorane::nrbf {

template bool Decoder::root(std::uint32_t, ListaNotas&);
template bool Decoder::root(std::uint32_t, ListaMarcadores&);

}  // namespace quorane::nrbf
