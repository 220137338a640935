#pragma once
// Reading and writing record files, and their JSON form.
//
// A file is written whole and atomically (Files::writeAll). A file that exists but cannot be opened or
// decoded is logged and kept aside under a new name ("Notas.dat.damaged-20240131235959"), so that the caller
// can go on with its defaults and the next save cannot destroy data that someone may still recover.
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include <optional>

#include <nlohmann/json.hpp>

#include "core/records/records.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/result.h"
#include "platform/serializer.h"
#include "platform/services.h"

namespace quorane {

// The library name every record file carries for the record classes.
extern const char* const kRecordLibrary;

// A record as an object graph of the serializer. A record that the format cannot hold (a date-time out of
// its range) is an error.
Result<platform::ObjectGraph> recordToGraph(const AnyRecord& record);

// Records <-> bytes of a record file.
// The bytes are made straight from the record classes, the same as the serializer writes for
// recordToGraph(record), and handed to `sink` in order, a piece at a time (at most a few hundred KB each, or
// one long text), as they are made: a file of any size is written through one small buffer. An error when
// the record cannot be held by the format, or the first error of `sink` (no piece goes to it after that).
using RecordSink = std::function<Result<void>(std::span<const std::uint8_t>)>;
Result<void> encodeRecord(const AnyRecord& record, const RecordSink& sink);
// The same bytes, whole.
Result<platform::Bytes> encodeRecord(platform::Serializer& serializer, const AnyRecord& record);
// Reads the bytes straight into the record classes, with no object graph in between; any stream an MS-NRBF
// producer may write for them is read (see record_decoder.cpp), and anything else is an error, never a
// crash. What the decoded record holds stays within 32 times the input plus 1 MB; a stream that would need
// more is refused. An object that the stream refers to from several places reads the same at each of them.
Result<AnyRecord> decodeRecord(std::span<const std::uint8_t> bytes);
// The same, for the callers that go through the serializer (which decoding does not need).
Result<AnyRecord> decodeRecord(platform::Serializer& serializer, std::span<const std::uint8_t> bytes);

// Creates or replaces the file with the encoding of the whole record.
Result<void> writeRecord(platform::Files& files, platform::Serializer& serializer, const std::string& path,
                         const AnyRecord& record);

// Reads the file, which the caller has found to exist. A file that cannot be opened or decoded is logged and
// renamed aside, and the error is returned. The name it is kept under is stamped with `clock` (with the time
// the file last changed when none is given).
Result<AnyRecord> readRecord(platform::Files& files, platform::Serializer& serializer, platform::Log& log,
                             const std::string& path, const platform::Clock* clock = nullptr);

// Keeps aside a file that cannot be used: renames it to `path` + ".damaged-YYYYMMDDHHMMSS" (plus "-2",
// "-3" ... when that name is taken), the time read from `clock` (the time the file last changed when none
// is given), and logs it. Returns the new path, or empty when the rename failed.
std::string keepDamagedFile(platform::Files& files, platform::Log& log, const std::string& path,
                            const std::string& reason, const platform::Clock* clock = nullptr);

// As readRecord, and an error too when the root record is of another class (that file is kept aside as well).
// Made once for every root record class (record_files.cpp).
template <class T>
Result<T> readRecordAs(platform::Files& files, platform::Serializer& serializer, platform::Log& log,
                       const std::string& path, const platform::Clock* clock = nullptr);

// The file each root record lives in, under the app data folder.
template <class T>
struct RecordFileName;
template <>
struct RecordFileName<JejumManager> {
    static constexpr const char* value = "/Jejum.dat";
};
template <>
struct RecordFileName<MomentPray> {
    static constexpr const char* value = "/Oracao.dat";
};
template <>
struct RecordFileName<MomentMed> {
    static constexpr const char* value = "/Meditation.dat";
};
template <>
struct RecordFileName<ListaNotas> {
    static constexpr const char* value = "/Notas.dat";
};
template <>
struct RecordFileName<Lista> {
    static constexpr const char* value = "/Livro.dat";
};
template <>
struct RecordFileName<ListaMetas> {
    static constexpr const char* value = "/Metas.dat";
};
template <>
struct RecordFileName<Geral> {
    static constexpr const char* value = "/Manager.dat";
};
template <>
struct RecordFileName<RelogioList> {
    static constexpr const char* value = "/relogio.dat";
};
template <>
struct RecordFileName<Read> {
    static constexpr const char* value = "/Leitura.dat";
};
template <>
struct RecordFileName<ListaMarcadores> {
    static constexpr const char* value = "/Marcadores.dat";
};
template <>
struct RecordFileName<Historico> {
    static constexpr const char* value = "/Historico.dat";
};

// The record file of one root record class, as every screen uses it:
//   - load() gives nothing for a missing file (no data yet, not an error); a file that cannot be decoded,
//     or holds another record class, is logged once and kept aside under a name stamped with the
//     platform clock, and gives nothing too;
//   - save() replaces the file whole and logs a failure in one form; the failure's cause is kept for the
//     message the user sees (saveFailureMessage).
// Its reading and writing are made once for every root record class (record_files.cpp), not in each screen.
template <class T>
class RecordFile {
public:
    explicit RecordFile(platform::Services& services) : s_(services) {}

    static constexpr const char* name() { return RecordFileName<T>::value; }
    std::string path() const { return s_.files->dataPath() + name(); }
    bool exists() const { return s_.files->exists(path()); }

    std::optional<T> load() const;

    // Reading in two steps, so that a long file is read away from the frame: `decodeFile` reads and decodes
    // the file and touches nothing else (it may run in a task, with the files layer only); `loaded`, on the
    // frame thread, does with its answer what load() does: a file that cannot be used is logged and kept aside.
    static Result<T> decodeFile(platform::Files& files, const std::string& path);
    std::optional<T> loaded(Result<T> read) const;

    Result<void> save(const T& record) const;
    // Deletes the file when it exists; true when it is gone.
    bool remove() const;

private:
    platform::Services& s_;
};

// What the user is told when a save failed: "Não foi possível salvar: " and the cause, in the user's words.
std::string saveFailureMessage(platform::FileError cause);

// The JSON form: {"$class": "Note", field: value ...}; time spans as ticks, date-times as
// "YYYY-MM-DDTHH:MM:SS.fffffff" (local), null strings and lists as null, lists as arrays.
nlohmann::json recordJson(const AnyRecord& record);
nlohmann::ordered_json recordOrderedJson(const AnyRecord& record);  // fields in declaration order
// The ordered JSON form written straight to `out`, laid out as recordOrderedJson(record).dump(2) and a newline,
// with no document built in between. An error when the output fails or would exceed `limit` bytes (what
// was written by then stays written).
Result<void> writeRecordJson(const AnyRecord& record, std::ostream& out, std::uint64_t limit);
// The record a JSON form describes; an error for JSON that does not match a record class exactly.
Result<AnyRecord> recordFromJson(const nlohmann::json& json);

// For inspection (no side effects): {"exists": false} for a missing file, {"exists": true, "error": ...} for
// one that cannot be decoded, else the record's JSON form with "exists": true.
nlohmann::json recordFileJson(platform::Files& files, platform::Serializer& serializer, const std::string& path);

}  // namespace quorane
