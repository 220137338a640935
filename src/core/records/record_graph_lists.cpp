// The object graphs of the root records that hold lists of records, made apart from the others.
#include "core/records/record_graph.h"

namespace quorane::record_graph {

template Value graphRoot(Builder&, const Lista&);
template Value graphRoot(Builder&, const ListaMetas&);
template Value graphRoot(Builder&, const Historico&);

}  // namespace quorane::record_graph
