// The object graphs of the diary and the marks on verses, made apart from the other root records.
#include "core/records/record_graph.h"

namespace quorane::record_graph {

template Value graphRoot(Builder&, const ListaNotas&);
template Value graphRoot(Builder&, const ListaMarcadores&);

}  // namespace quorane::record_graph
