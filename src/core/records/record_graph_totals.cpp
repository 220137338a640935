// The object graphs of the root records that hold no long lists, made apart from the others.
#include "core/records/record_graph.h"

namespace quorane::record_graph {

template Value graphRoot(Builder&, const JejumManager&);
template Value graphRoot(Builder&, const MomentPray&);
template Value graphRoot(Builder&, const MomentMed&);
template Value graphRoot(Builder&, const RelogioList&);
template Value graphRoot(Builder&, const Geral&);
template Value graphRoot(Builder&, const Read&);

}  // namespace quorane::record_graph
