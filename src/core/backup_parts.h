#pragma once
// The pieces the backup's units share: the names the archive and the data folder hold, the manifest, and the
// limits a restore keeps to. Not for callers outside backup*.cpp.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archives.h"
#include "platform/result.h"
#include "platform/settings.h"

namespace quorane::backup::parts {

inline constexpr std::size_t kChunk = 256 * 1024;
inline constexpr std::size_t kMaxManifestBytes = 16u * 1024u * 1024u;
inline constexpr std::size_t kMaxSettingsBytes = 16u * 1024u * 1024u;
// A restore refuses an archive of more entries than this before it unpacks any: a data folder of many
// thousands of photos and sounds stays well below it.
inline constexpr std::size_t kMaxEntries = 100000;
// The most a record file may hold: it is read whole to be checked (and by the app when it opens).
inline constexpr std::uint64_t kMaxRecordBytes = 256u * 1024u * 1024u;
// What a restore leaves free on the disk beyond what it unpacks: the app goes on saving afterwards.
inline constexpr std::uint64_t kFreeMargin = 16u * 1024u * 1024u;

// The record files and the record class each holds.
const std::map<std::string, std::string>& recordFiles();
// The folders the app keeps its media in: in a backup they are folders, never files.
bool isMediaFolder(std::string_view name);
// What the data folder holds for the app's own work rather than the user's: never backed up.
bool isOwnWorkName(std::string_view relativeName);
// The installed Bibles' names, relative to the resources folder ("text/bible.xml", "Biblias/almeida.xml"),
// and the folders that hold them.
bool isBibleName(const std::string& rel);
bool isBibleFolder(const std::string& rel);
// The installed Bibles in `installDir`, by those names.
std::vector<std::string> installedBibles(const platform::Files& files, const std::string& installDir);
// The most an installed Bible may hold.
inline constexpr std::uint64_t kMaxBibleBytes = 64u * 1024u * 1024u;

std::span<const std::uint8_t> bytesOf(const std::string& text);
std::string normalFolder(std::string dir);
bool validUtf8(std::string_view text);
// A name that is not UTF-8 text, readable: every byte that does not belong to a character becomes "?".
std::string readable(std::string_view name);

// One file the manifest lists: its name in the archive ("data/Notas.dat", bytes as the archive holds them),
// size and SHA-256.
struct ManifestFile {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
};

// The manifest's text: app, format, version, date and the files. A name that is not UTF-8 text is kept as
// its bytes in hexadecimal beside a readable form of it.
std::string manifestText(const std::string& version, const std::string& created, const std::vector<ManifestFile>& files);
// The files of a manifest that names this app and its format; an error that says what is wrong otherwise.
Result<std::vector<ManifestFile>> manifestFiles(const std::string& text);

}  // namespace quorane::backup::parts

namespace quorane::backup::parts {

// What the first reading of an archive found, once it has checked it whole without unpacking anything.
struct Plan {
    std::map<std::string, std::pair<std::uint64_t, std::string>> files;  // data-relative name -> size, sha256
    std::vector<std::string> folders;                                     // data-relative
    std::map<std::string, std::pair<std::uint64_t, std::string>> bibles;  // resources-relative -> size, sha256
    std::string settingsText;
    bool hasSettings = false;
    std::vector<platform::Settings::Entry> settings;
    std::uint64_t bytes = 0;       // what the files hold together
    std::uint64_t bibleBytes = 0;  // what the installed Bibles hold
};

}  // namespace quorane::backup::parts
