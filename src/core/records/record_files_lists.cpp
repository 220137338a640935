// The files of the root records that hold lists of records, made apart from the others (see record_files.cpp).
#include "core/records/record_file_members.h"

namespace quorane {

#define QUORANE_RECORD_FILE(T)                                                                                      \
    template Result<T> readRecordAs<T>(platform::Files&, platform::Serializer&, platform::Log&, const std::string&, \
                                       const platform::Clock*);                                                     \
    template class RecordFile<T>

QUORANE_RECORD_FILE(ListaNotas);
QUORANE_RECORD_FILE(Lista);
QUORANE_RECORD_FILE(ListaMetas);
QUORANE_RECORD_FILE(ListaMarcadores);
QUORANE_RECORD_FILE(Historico);

#undef QUORANE_RECORD_FILE

}  // namespace quorane
