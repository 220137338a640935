// The list screen over the names book, made here once (see record_list_screen.h).
#include "records/record_list_screen_members.h"

namespace quorane {

template class RecordListScreen<Lista, &Lista::nomes>;

}  // namespace quorane
