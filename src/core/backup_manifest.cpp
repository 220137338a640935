// The JSON a backup holds beside the data: the manifest and the settings.
#include <cctype>

#include <nlohmann/json.hpp>

#include "core/backup.h"
#include "core/backup_parts.h"
#include "platform/bounded_json.h"

namespace quorane::backup {
namespace parts {
namespace {

using nlohmann::json;

// Each byte becomes two lowercase digits, high half first, so byte 0xE9 gives "e9". `bytesOfHex`
// reads back just this form.
std::string hexOf(std::string_view bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // A plain char can be negative, and `b >> 4` would then index before the start of the
        // digit table.
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// An odd length, an uppercase digit or any other character gives nullopt; an empty string gives
// empty bytes.
std::optional<std::string> bytesOfHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
    }
    return out;
}

}  // namespace

// Copies each well-formed character and puts one '?' for each byte that belongs to none, so the
// result is valid UTF-8. Different names can end up the same ("a\xFF" and "a\xFE" both give "a?"),
// so the result is for display and cannot stand for the file's real name.
std::string readable(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t n = 1;
        const auto b = static_cast<unsigned char>(name[i]);
        // Here `n` is the length of the whole character, lead byte included; 0 marks a byte that
        // cannot start one.
        if (b >= 0xC2 && b <= 0xDF) n = 2;
        else if (b >= 0xE0 && b <= 0xEF) n = 3;
        else if (b >= 0xF0 && b <= 0xF4) n = 4;
        else if (b >= 0x80) n = 0;
        if (n > 0 && i + n <= name.size() && validUtf8(name.substr(i, n))) {
            out += name.substr(i, n);
            i += n;
        } else {
            out += '?';
            // Moves on by one byte, not by the length the lead byte promised, so that a good
            // character right after a broken one is kept: 0xE2 'A' gives "?A".
            ++i;
        }
    }
    return out;
}

// Decodes each character to its code point, since the bit patterns alone would let overlong forms
// and surrogates through. Empty text is valid.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Unlike in `readable`, `n` counts just the bytes that follow the lead byte. 0xC0 and 0xC1
        // are refused as leads, so two-byte characters need no overlong check below.
        if (b >= 0xC2 && b <= 0xDF) n = 1, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) n = 2, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4) n = 3, cp = b & 0x07;
        else return false;
        // `i + n` is the index of the character's last byte; at or past the end, the text is cut
        // short.
        if (i + n >= text.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC goes 2, then 130, then 8364 (U+20AC).
            cp = (cp << 6) | (c & 0x3F);
        }
        // Refuses overlong forms (E0 80 80), surrogates (ED A0 80 is U+D800) and values above
        // U+10FFFF (F4 90 80 80).
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

std::string manifestText(const std::string& version, const std::string& created, const std::vector<ManifestFile>& files) {
    json manifest = {{"app", kApp}, {"format", kFormat}, {"version", version}, {"created", created}};
    // An explicit array, so that a backup without files writes [] and not null, which
    // `manifestFiles` refuses.
    json entries = json::array();
    for (const ManifestFile& f : files) {
        json entry = {{"name", validUtf8(f.name) ? f.name : readable(f.name)}, {"size", f.size}, {"sha256", f.sha256}};
        // JSON text has to be UTF-8, so "name" holds the readable form and the exact bytes travel
        // here as hex.
        if (!validUtf8(f.name)) entry["nameBytes"] = hexOf(f.name);
        entries.push_back(std::move(entry));
    }
    manifest["files"] = std::move(entries);
    // The version and the date come from this app; anything that is not UTF-8 text in them is replaced.
    return platform::jsonText(manifest, 1);
}

// Checks the app before the format, so a foreign archive is not reported as another version of
// this one. One bad entry refuses the whole manifest. Names come back as written, with no check
// here of where they lead.
Result<std::vector<ManifestFile>> manifestFiles(const std::string& text) {
    const auto parsed = platform::parseBoundedJson(text);
    const json m = parsed ? *parsed : json();  // unreadable: as a manifest of no app
    if (!m.is_object() || !m.contains("app") || !m["app"].is_string() || m["app"].get<std::string>() != kApp)
        return Error{"this is not a backup of this app (its manifest names another app)"};
    if (!m.contains("format") || !m["format"].is_number_integer() || m["format"].get<int>() != kFormat)
        return Error{"this backup was made by a version of the app that this one cannot read"};
    if (!m.contains("files") || !m["files"].is_array()) return Error{"the backup's manifest is damaged"};
    std::vector<ManifestFile> out;
    for (const json& f : m["files"]) {
        // The size must be a non-negative whole number: -1 and 1.5 are both refused.
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("size") ||
            !f["size"].is_number_unsigned() || !f.contains("sha256") || !f["sha256"].is_string())
            return Error{"the backup's manifest is damaged"};
        ManifestFile file{f["name"].get<std::string>(), f["size"].get<std::uint64_t>(), f["sha256"].get<std::string>()};
        // The bytes win over "name". If they are unreadable, the manifest is refused instead of
        // falling back to "name", whose '?' marks would point to a different file.
        if (f.contains("nameBytes")) {
            const auto bytes = f["nameBytes"].is_string() ? bytesOfHex(f["nameBytes"].get<std::string>()) : std::nullopt;
            if (!bytes) return Error{"the backup's manifest is damaged"};
            file.name = *bytes;
        }
        out.push_back(std::move(file));
    }
    return out;
}

}  // namespace parts

std::string settingsJson(const std::vector<platform::Settings::Entry>& settings) {
    using nlohmann::json;
    // Stays [] when there are no settings; null would be refused by `settingsFromJson`.
    json out = json::array();
    for (const auto& s : settings) {
        switch (s.type) {
            case platform::SettingType::Int: out.push_back({{"key", s.key}, {"type", "int"}, {"value", s.i}}); break;
            case platform::SettingType::Float: out.push_back({{"key", s.key}, {"type", "float"}, {"value", s.f}}); break;
            case platform::SettingType::String:
                out.push_back({{"key", s.key}, {"type", "string"}, {"value", s.s}});
                break;
        }
    }
    return platform::jsonText(out, 1);
}

// All or nothing: one unreadable entry gives an error, never a partial list.
Result<std::vector<platform::Settings::Entry>> settingsFromJson(const std::string& text) {
    using nlohmann::json;
    const auto parsed = platform::parseBoundedJson(text);
    if (!parsed || !parsed->is_array()) return Error{"the settings in the backup are not readable"};
    const json& in = *parsed;
    std::vector<platform::Settings::Entry> out;
    for (const json& s : in) {
        if (!s.is_object() || !s.contains("key") || !s["key"].is_string() || !s.contains("type") || !s.contains("value"))
            return Error{"the settings in the backup are not readable"};
        platform::Settings::Entry e;
        e.key = s["key"].get<std::string>();
        // A type that is not a string becomes "", matches no branch below and ends in the error
        // that names the key.
        const std::string type = s["type"].is_string() ? s["type"].get<std::string>() : "";
        const json& v = s["value"];
        if (type == "int" && v.is_number_integer()) {
            e.type = platform::SettingType::Int;
            e.i = v.get<int>();
        } else if (type == "float" && v.is_number()) {
            // A whole number is accepted for a float (1 becomes 1.0), while an int entry holding
            // 1.5 is refused.
            e.type = platform::SettingType::Float;
            e.f = v.get<float>();
        } else if (type == "string" && v.is_string()) {
            e.type = platform::SettingType::String;
            e.s = v.get<std::string>();
        } else {
            return Error{"the settings in the backup are not readable (" + e.key + ")"};
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace quorane::backup
