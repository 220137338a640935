#pragma once
// Backup and restore of everything the app keeps: one archive (zip; a tar is read too) holding every file of
// the data folder (record files, photos, sounds), the stored settings and a manifest (app, format, version,
// date, every file with its size and SHA-256), and the installed Bibles.
//
// A backup takes every file of the data folder as it is; a file that is a link is taken with the bytes it
// leads to. What it cannot take (a link to a folder or to nothing, a device, a pipe) stops it with a message
// that names it, so that nothing is left out unseen. A name that is not UTF-8 text goes in as its bytes.
//
// A restore checks the whole archive before it unpacks anything: the manifest, every name (none can lead
// outside the data folder, nor put a folder where a record file belongs or a file where a media folder
// does), every entry's kind and size, how many there are, and that the disk has room for them all. It then
// unpacks beside the data folder, each entry no larger than the manifest says, checks every checksum and
// that every record file decodes into its record class, writes the settings into the unpacked folder, and
// replaces the data folder as a whole: the current folder is moved aside, the new one moved in, and the old
// one removed. `recoverInterruptedRestore` (run before anything reads the data folder) puts the old folder
// back when a restore stopped between the two moves, so the data is either all old or all new; the settings
// that came in with the new folder are applied once, in one step, by `applyRestoredSettings` (after the
// restore, and at the next start should the app stop before).
//
// Every file is read and written through the file layer (`platform::Files`): the archive through its atomic
// stream, the unpacked files likewise, and the swap of the data folder through its folder swap. The zip
// itself and the checksums are the platform's (`platform::Archives`).
//
// Both steps can take long (sounds, photos): run them as a task; `Progress` is the task's (the share done,
// and a stop asked between two files).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/archives.h"
#include "platform/files.h"
#include "platform/result.h"
#include "platform/serializer.h"
#include "platform/settings.h"
#include "platform/tasks.h"

namespace quorane::backup {

inline constexpr const char* kManifestName = "manifest.json";
inline constexpr const char* kSettingsName = "settings.json";
inline constexpr const char* kDataFolder = "data/";  // the data folder's files, inside the archive
inline constexpr const char* kBiblesFolder = "bibles/";  // the installed Bibles, inside the archive
inline constexpr const char* kApp = "Quorane";
inline constexpr int kFormat = 1;

// Beside the data folder D: D + kStagingSuffix while a restore unpacks, D + kAsideSuffix while it swaps.
inline constexpr const char* kStagingSuffix = ".restore-new";
inline constexpr const char* kAsideSuffix = ".restore-old";
// Inside a data folder that must stay where it is (a link, a mount point), a restore unpacks into this folder
// and moves the old contents into the other, so that it swaps what the folder holds.
inline constexpr const char* kInPlaceStaging = ".restore-new";
inline constexpr const char* kInPlaceAside = ".restore-old";
// Inside the data folder: the settings a restore brought in, until they are applied.
inline constexpr const char* kPendingSettingsName = ".restore-settings.json";
// Inside the data folder: the installed Bibles a restore brought in, until they are installed.
inline constexpr const char* kPendingBiblesName = ".restore-bibles";
// Inside the data folder while a backup is written: where its archive waits, for the next start to remove
// should the backup be cut short.
inline constexpr const char* kBackupNoteName = ".backup-pending";

using Progress = platform::TaskProgress;

struct Summary {
    int files = 0;              // data files (settings and manifest not counted)
    std::uint64_t bytes = 0;    // their total size
    int bibles = 0;             // installed Bibles
    std::vector<platform::Settings::Entry> settings;  // restore: the settings the archive holds
};

// The steps of a restore, for a test that stops it at one of them.
enum class Step { Checked, MovedAside, MovedIn };

// Writes a backup of `dataDir` and `settings` to `archivePath` (through a temporary file beside it, so an
// existing file there is replaced only by a whole archive). `version` and `created` (the local date-time,
// "yyyy-MM-ddTHH:mm:ss", read from the caller's clock) go into the manifest; each entry carries the time its
// file last changed. The installed Bibles in `installDir` (the resources folder the platform names for the
// user; none when empty) go in too.
Result<Summary> create(platform::Files& files, platform::Archives& archives, const std::string& dataDir,
                       const std::vector<platform::Settings::Entry>& settings, const std::string& archivePath,
                       const std::string& version, const std::string& created, Progress& progress,
                       const std::string& installDir = {});

// Checks the archive and, when it is whole and the app's own, replaces `dataDir` with its data and settings.
// The settings come back in the summary too; the caller then applies them with `applyRestoredSettings`.
// `afterStep` sees each step. It runs only while this copy of the app holds the data folder
// (`Files::holdDataFolder`): where another copy holds it, or where it cannot be locked at all, nothing is
// touched and the error says why.
Result<Summary> restore(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                        const std::string& dataDir, platform::Serializer& serializer, Progress& progress,
                        const std::function<void(Step)>& afterStep = {});

// Completes or undoes a restore that was stopped halfway (see above). Returns what it did, for the log; empty
// when there was nothing to do. `held`: whether this copy of the app holds the data folder. Without the lock
// another copy may be restoring right now, so nothing of a restore's is removed or moved but the old folder
// put back where the data folder is missing (one rename, which cannot replace anything); the rest waits,
// and the answer says so.
std::string recoverInterruptedRestore(platform::Files& files, const std::string& dataDir, bool held = true);

// Puts the settings a completed restore brought in into `store`, in one step, and forgets them. Run after a
// restore and at each start (before anything reads the settings); returns what it did, for the log.
std::string applyRestoredSettings(platform::Files& files, const std::string& dataDir, platform::Settings& store);

// Installs the Bibles a completed restore brought in into `installDir` (the one in use there before is kept
// aside, nothing is removed), and forgets them. Run with applyRestoredSettings; returns what it did.
std::string bringRestoredBibles(platform::Files& files, const std::string& dataDir, const std::string& installDir);
// Both of the above: what a completed restore leaves to do. Returns the lines for the log.
std::vector<std::string> finishRestore(platform::Files& files, const std::string& dataDir, platform::Settings& store,
                                       const std::string& installDir);

// Removes what a backup that was cut short left beside its target. Returns what it did, for the log. Without
// the data folder's lock (`held` false) it removes nothing: the backup may be another copy's, under way.
std::string sweepInterruptedBackup(platform::Files& files, const std::string& dataDir, bool held = true);

// Settings <-> the JSON the archive holds.
std::string settingsJson(const std::vector<platform::Settings::Entry>& settings);
Result<std::vector<platform::Settings::Entry>> settingsFromJson(const std::string& text);
// Replaces every key of the store with `entries`.
void applySettings(platform::Settings& store, const std::vector<platform::Settings::Entry>& entries);

}  // namespace quorane::backup
