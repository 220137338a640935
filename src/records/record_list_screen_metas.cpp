// The list screen over the goals, made here once (see record_list_screen.h).
#include "records/record_list_screen_members.h"

namespace quorane {

template class RecordListScreen<ListaMetas, &ListaMetas::metas>;

}  // namespace quorane
