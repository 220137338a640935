/*
 * Decodes a file's bytes into the AnyRecord variant, then accepts the result only when it holds
 * the expected class T. load() does this in one call, while decodeFile() followed by loaded()
 * splits it, leaving the logging and renaming to loaded(). save() and remove() log their own
 * failures and still return the outcome to the caller.
 */
#pragma once
// The reading and writing of one root record class's file (RecordFile<T>, readRecordAs<T>), for the units that
// make them for the root record classes (record_files.cpp, record_files_lists.cpp).
#include "core/records/record_file.h"

namespace quorane {

template <class T>
Result<T> readRecordAs(platform::Files& files, platform::Serializer& serializer, platform::Log& log,
                       const std::string& path, const platform::Clock* clock) {
    auto record = readRecord(files, serializer, log, path, clock);
    if (!record) return Error{record.error()};
    if (T* value = std::get_if<T>(&*record)) return std::move(*value);
    const std::string reason = "holds a " + recordClassName(*record) + " record, not the expected one";
    // readRecord has already moved a file it could not decode. This one decoded well, so it is
    // still at `path` and has to be moved here, or the next save would replace it.
    keepDamagedFile(files, log, path, reason, clock);
    return Error{path + " " + reason};
}

template <class T>
std::optional<T> RecordFile<T>::load() const {
    const std::string p = path();
    if (!s_.files->exists(p)) return std::nullopt;
    auto read = readRecordAs<T>(*s_.files, *s_.serializer, *s_.log, p, s_.clock);
    if (!read) return std::nullopt;  // already logged, and kept aside when damaged
    return std::move(*read);
}

template <class T>
Result<T> RecordFile<T>::decodeFile(platform::Files& files, const std::string& path) {
    auto bytes = files.readAll(path);
    if (!bytes) return Error{"it cannot be opened: " + bytes.error()};
    // This overload takes no serializer, so the step needs nothing but `files`.
    auto record = decodeRecord(*bytes);
    if (!record) return Error{record.error()};
    if (T* value = std::get_if<T>(&*record)) return std::move(*value);
    return Error{"holds a " + recordClassName(*record) + " record, not the expected one"};
}

template <class T>
std::optional<T> RecordFile<T>::loaded(Result<T> read) const {
    // On failure, decodeFile's error text becomes the reason given in the log line.
    if (read) return std::move(*read);
    // A file gone meanwhile is no data yet, as for load().
    if (s_.files->exists(path())) keepDamagedFile(*s_.files, *s_.log, path(), read.error(), s_.clock);
    return std::nullopt;
}

template <class T>
Result<void> RecordFile<T>::save(const T& record) const {
    // The variant holds a full copy of `record`, lists included, while the file is written.
    auto written = writeRecord(*s_.files, *s_.serializer, path(), AnyRecord{record});
    if (!written) s_.log->line("Erro: " + std::string(name()) + " was not saved: " + written.error());
    return written;
}

template <class T>
bool RecordFile<T>::remove() const {
    const std::string p = path();
    if (!s_.files->exists(p)) return true;
    auto removed = s_.files->remove(p);
    if (!removed) s_.log->line("Erro: " + std::string(name()) + " was not deleted: " + removed.error());
    return bool(removed);
}

}  // namespace quorane
