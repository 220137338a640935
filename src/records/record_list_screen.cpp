// The list screen over the diary, made here once (see record_list_screen.h).
#include "records/record_list_screen_members.h"

namespace quorane {

template class RecordListScreen<ListaNotas, &ListaNotas::notas>;

}  // namespace quorane
