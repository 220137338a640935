// The encoding of the root records that hold lists of records, made apart from the others.
#include "core/records/record_encoder.h"

namespace quorane::record_encoding {

template Result<void> encodeRoot(const Lista&, const RecordSink&);
template Result<void> encodeRoot(const ListaMetas&, const RecordSink&);
template Result<void> encodeRoot(const Historico&, const RecordSink&);

}  // namespace quorane::record_encoding
