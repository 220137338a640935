// The encoding of the diary and the marks on verses, made apart from the other root records.
#include "core/records/record_encoder.h"

namespace quorane::record_encoding {

template Result<void> encodeRoot(const ListaNotas&, const RecordSink&);
template Result<void> encodeRoot(const ListaMarcadores&, const RecordSink&);

}  // namespace quorane::record_encoding
