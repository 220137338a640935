// The encoding of the root records that hold no long lists, made apart from the others.
#include "core/records/record_encoder.h"

namespace quorane::record_encoding {

template Result<void> encodeRoot(const JejumManager&, const RecordSink&);
template Result<void> encodeRoot(const MomentPray&, const RecordSink&);
template Result<void> encodeRoot(const MomentMed&, const RecordSink&);
template Result<void> encodeRoot(const RelogioList&, const RecordSink&);
template Result<void> encodeRoot(const Geral&, const RecordSink&);
template Result<void> encodeRoot(const Read&, const RecordSink&);

}  // namespace quorane::record_encoding
