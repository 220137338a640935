// Reading and writing one root record class's file, made once for every root record class: the screens call
// these and do not each make the record variant's copies, moves and destruction. The roots that hold lists of
// records are made in record_files_lists.cpp.
#include "core/records/record_file_members.h"

namespace quorane {

// The root record classes that hold no long lists.
#define QUORANE_RECORD_FILE(T)                                                                                      \
    template Result<T> readRecordAs<T>(platform::Files&, platform::Serializer&, platform::Log&, const std::string&, \
                                       const platform::Clock*);                                                     \
    template class RecordFile<T>

QUORANE_RECORD_FILE(JejumManager);
QUORANE_RECORD_FILE(MomentPray);
QUORANE_RECORD_FILE(MomentMed);
QUORANE_RECORD_FILE(RelogioList);
QUORANE_RECORD_FILE(Geral);
QUORANE_RECORD_FILE(Read);

#undef QUORANE_RECORD_FILE

// A new root record class that is not listed here or in record_files_lists.cpp fails to link where its file is
// read or written.
static_assert(std::variant_size_v<AnyRecord> == 11, "every root record class has its file made");

}  // namespace quorane
