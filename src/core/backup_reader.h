#pragma once
// The restore's reading of an archive (backup_reader.cpp): its survey, its unpacking and the check of its
// record files. Not for callers outside backup*.cpp.
#include <string>

#include "core/backup.h"
#include "core/backup_parts.h"

namespace quorane::backup::parts {

// One entry of the archive as the data folder will hold it.
struct Placed {
    enum Kind { Manifest, Settings, Root, Folder, File, BibleFolder, Bible } kind;
    std::string rel;  // relative to the data folder (an installed Bible's: to the resources folder)
};

// Where an entry of the archive goes, or why it may not come in (a name outside the data folder, a kind
// that does not belong there, a name this app's backups never hold).
Result<Placed> place(const platform::ArchiveEntry& e);

// Reads the archive through once, unpacking nothing, and checks it whole: names, kinds, duplicates, the
// number of entries, the manifest against what the archive holds, the settings, and that the disk holding
// `roomAt` has room for every file.
Result<Plan> survey(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                    const std::string& roomAt, Progress& progress);
// Unpacks the files and folders of `plan` into `staging`, each bounded by its size and checked against its
// checksum as it goes.
Result<void> unpack(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                    const std::string& staging, const Plan& plan, Progress& progress);
// Every record file in `staging` decodes into its record class.
Result<void> checkRecords(platform::Files& files, platform::Serializer& serializer, const std::string& staging,
                          const Plan& plan);

}  // namespace quorane::backup::parts
