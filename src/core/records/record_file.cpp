#include "core/records/record_file.h"

#include <optional>

namespace quorane {
namespace {

// "YYYYMMDDHHMMSS": the local time now from the platform clock; without one, the time the file last
// changed, as the file layer tells it.
std::string stamp(const platform::Files& files, const std::string& path, const platform::Clock* clock) {
    if (clock) return clock->now().format("yyyyMMddHHmmss");
    if (auto changed = files.modifiedTime(path)) return changed->format("yyyyMMddHHmmss");
    return "00000000000000";
}

}  // namespace

// The bytes go to the file's write stream piece by piece as they are made: a file of any size is written
// through one small buffer, and replaces the old one only once it is whole (commit).
Result<void> writeRecord(platform::Files& files, platform::Serializer&, const std::string& path,
                         const AnyRecord& record) {
    auto stream = files.openWrite(path);
    if (!stream) return stream.failure();
    std::optional<Error> writeError;
    auto encoded = encodeRecord(record, [&](std::span<const std::uint8_t> piece) -> Result<void> {
        auto written = (*stream)->write(piece);
        if (!written) writeError = written.failure();
        return written;
    });
    if (writeError) return *writeError;
    if (!encoded) return Error{path + ": " + encoded.error()};
    return (*stream)->commit();
}

std::string saveFailureMessage(platform::FileError cause) {
    switch (cause) {
    case platform::FileError::NoSpace: return "Não foi possível salvar: o disco está cheio";
    case platform::FileError::NotPermitted: return "Não foi possível salvar: sem permissão para escrever";
    case platform::FileError::IsFolder: return "Não foi possível salvar: há uma pasta no lugar do arquivo";
    default: return "Não foi possível salvar: erro ao gravar o arquivo";
    }
}

std::string keepDamagedFile(platform::Files& files, platform::Log& log, const std::string& path,
                            const std::string& reason, const platform::Clock* clock) {
    const std::string base = path + ".damaged-" + stamp(files, path, clock);
    std::string aside = base;
    for (int n = 2; (files.exists(aside) || files.dirExists(aside)) && n < 10000; ++n)
        aside = base + "-" + std::to_string(n);
    if (files.exists(aside) || files.dirExists(aside)) {
        log.line("Erro: " + path + " cannot be read (" + reason + ") and could not be kept aside");
        return {};
    }
    auto moved = files.rename(path, aside);
    if (!moved) {
        log.line("Erro: " + path + " cannot be read (" + reason + ") and could not be kept aside: " + moved.error());
        return {};
    }
    log.line("Erro: " + path + " cannot be read (" + reason + "); kept aside as " + aside);
    return aside;
}

Result<AnyRecord> readRecord(platform::Files& files, platform::Serializer& serializer, platform::Log& log,
                             const std::string& path, const platform::Clock* clock) {
    auto bytes = files.readAll(path);
    if (!bytes) {
        // A file that is there but cannot be read (permissions, an I/O error) may well hold the user's data:
        // it goes aside like a damaged one, so that the caller's next save cannot replace it. Where even
        // that fails, the files backend refuses to replace a file it cannot read.
        keepDamagedFile(files, log, path, "it cannot be opened: " + bytes.error(), clock);
        return Error{path + ": " + bytes.error()};
    }
    auto record = decodeRecord(serializer, *bytes);
    if (!record) {
        keepDamagedFile(files, log, path, record.error(), clock);
        return Error{path + ": " + record.error()};
    }
    return record;
}

nlohmann::json recordFileJson(platform::Files& files, platform::Serializer& serializer, const std::string& path) {
    if (!files.exists(path)) return {{"exists", false}};
    auto bytes = files.readAll(path);
    if (!bytes) return {{"exists", true}, {"error", bytes.error()}};
    auto record = decodeRecord(serializer, *bytes);
    if (!record) return {{"exists", true}, {"error", record.error()}};
    nlohmann::json j = recordJson(*record);
    j["exists"] = true;
    return j;
}

}  // namespace quorane
