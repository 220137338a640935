/*
 * Serves settings from a store in memory and mirrors that store to disk. The constructor runs
 * load() once; after that each change goes to values_ first and then through save(), which writes
 * the whole set. Loading is all or nothing: entries gather in a separate store that takes the
 * place of values_ only when each has passed its checks. After a failed write the new value still
 * stands in memory, and lastWrite_ holds the error until the next save.
 */
#include "backends/common/file_settings.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "backends/common/local_clock.h"
#include "platform/bounded_json.h"
#include "core/records/record_file.h"

namespace quorane::backend {

using platform::SettingType;

namespace {

// JSON has no NaN or infinities; those floats are kept as these words.
nlohmann::json floatJson(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // Widening a float to double is exact, so a finite value comes back unchanged through
    // floatFrom().
    return double(f);
}

// Undoes floatJson(): a number is narrowed to float, and a string counts only when it is one of
// the three words. On false, `out` is left as it was.
bool floatFrom(const nlohmann::json& j, float& out) {
    if (j.is_number()) {
        out = float(j.get<double>());
        return true;
    }
    if (!j.is_string()) return false;
    const auto s = j.get<std::string>();
    if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
}

// Fills `e` from one stored object, or returns false when its shape, type name or value does not
// fit. The key and type may already be set by then, so on false the caller must discard `e`.
bool entryFrom(const std::string& key, const nlohmann::json& j, platform::Settings::Entry& e) {
    if (!j.is_object() || !j.contains("type") || !j.contains("value") || !j["type"].is_string()) return false;
    const auto type = j["type"].get<std::string>();
    const auto& v = j["value"];
    e.key = key;
    if (type == "int") {
        if (!v.is_number_integer()) return false;
        // The parser keeps non-negative integers as unsigned, so each kind is compared in its own
        // type: 3000000000 is refused by the first test, -5 passes the second. Reading everything
        // as int64 would let 18446744073709551615 wrap to -1 and pass.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                      v.get<std::int64_t>() > std::numeric_limits<int>::max()))
            return false;
        e.type = SettingType::Int;
        e.i = int(v.get<std::int64_t>());
        return true;
    }
    if (type == "float") {
        e.type = SettingType::Float;
        return floatFrom(v, e.f);
    }
    if (type == "string") {
        if (!v.is_string()) return false;
        e.type = SettingType::String;
        e.s = v.get<std::string>();
        return true;
    }
    return false;
}

}  // namespace

FileSettings::FileSettings(platform::Files& files, platform::Log& log, std::string path)
    : files_(files), log_(log), path_(std::move(path)) {
    load();
}

void FileSettings::load() {
    if (!files_.exists(path_)) return;
    const LocalClock clock;
    // The size is looked at before readAll(), so a huge file is not brought into memory just to be
    // refused. A path that is not a file skips this test and is left to readAll().
    if (const platform::FileInfo info = files_.info(path_);
        info.kind == platform::FileKind::File && info.size > platform::JsonBounds{}.maxBytes) {
        keepDamagedFile(files_, log_, path_, "not a settings file: too large", &clock);
        return;
    }
    auto bytes = files_.readAll(path_);
    if (!bytes) {
        keepDamagedFile(files_, log_, path_, bytes.error(), &clock);
        return;
    }
    const auto parsed = platform::parseBoundedJson(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed || !parsed->is_object()) {
        keepDamagedFile(files_, log_, path_, parsed ? "not a settings file" : "not a settings file: " + parsed.error(),
                        &clock);
        return;
    }
    const nlohmann::json& json = *parsed;
    // One malformed entry discards the good ones before it too: the early return leaves values_
    // empty, and the file kept aside still has them all.
    MemorySettings loaded;
    for (auto it = json.begin(); it != json.end(); ++it) {
        Entry e;
        if (!entryFrom(it.key(), it.value(), e)) {
            keepDamagedFile(files_, log_, path_, "the setting \"" + it.key() + "\" is malformed", &clock);
            return;
        }
        loaded.set(e);
    }
    values_ = std::move(loaded);
}

void FileSettings::save() {
    nlohmann::json json = nlohmann::json::object();
    for (const Entry& e : values_.entries()) {
        switch (e.type) {
            case SettingType::Int: json[e.key] = {{"type", "int"}, {"value", e.i}}; break;
            case SettingType::Float: json[e.key] = {{"type", "float"}, {"value", floatJson(e.f)}}; break;
            case SettingType::String: json[e.key] = {{"type", "string"}, {"value", e.s}}; break;
        }
    }
    // Strings may hold bytes that are not valid UTF-8. The replace handler writes U+FFFD for them;
    // the default one would throw here and nothing would be saved.
    const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // For "a/b.json" the slash is at 1 and the folder "a" is made if absent. A bare file name has
    // no slash and "/b.json" has it at 0, so neither has a folder to make.
    const auto slash = path_.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !files_.dirExists(path_.substr(0, slash)))
        files_.createDir(path_.substr(0, slash));
    lastWrite_ = files_.writeAll(path_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (!lastWrite_) log_.line("Erro: the settings cannot be saved: " + lastWrite_.error());
}

void FileSettings::setInt(const std::string& key, int value) {
    values_.setInt(key, value);
    save();
}

void FileSettings::setFloat(const std::string& key, float value) {
    values_.setFloat(key, value);
    save();
}

void FileSettings::setString(const std::string& key, const std::string& value) {
    values_.setString(key, value);
    save();
}

void FileSettings::deleteKey(const std::string& key) {
    // An absent key changes nothing, so the file is not rewritten and lastWrite_ keeps its earlier
    // result.
    if (!values_.hasKey(key)) return;
    values_.deleteKey(key);
    save();
}

void FileSettings::replaceAll(const std::vector<Entry>& entries) {
    values_.replaceAll(entries);
    save();
}

void FileSettings::deleteAll() {
    values_.deleteAll();
    save();
}

}  // namespace quorane::backend
