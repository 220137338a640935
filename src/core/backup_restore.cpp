// A restore: the archive surveyed, unpacked beside the data folder with the settings it brings, checked, and
// swapped in for the data folder whole; the recovery of one cut short; the settings applied after it.
#include "core/backup.h"
#include "core/backup_reader.h"
#include "core/data_in_use.h"

namespace quorane::backup {

using namespace parts;

namespace {

// The recovery without the data folder's lock: the old folder goes back only where the data folder is
// missing; every other folder of a restore is left as it is, and named.
std::string recoverUnlocked(platform::Files& files, const std::string& data) {
    std::string did;
    if (files.info(data + kAsideSuffix).kind == platform::FileKind::Folder &&
        files.info(data).kind == platform::FileKind::Missing) {
        if (auto back = files.rename(data + kAsideSuffix, data); !back)
            return "a restore stopped halfway; the data set aside cannot be put back: " + back.error();
        did = "a restore stopped halfway: the data from before it is back in place";
    }
    std::vector<std::string> left;
    for (const std::string& own : {data + kStagingSuffix, data + kAsideSuffix, data + "/" + kInPlaceStaging,
                                   data + "/" + kInPlaceAside, data + "/" + kInPlaceAside + "-gone"})
        if (files.info(own).kind != platform::FileKind::Missing) left.push_back(own);
    if (left.empty()) return did;
    std::string text = "the data folder cannot be locked, so what a restore left is kept as it is (another copy of "
                       "the app may be restoring): ";
    for (std::size_t i = 0; i < left.size(); ++i) text += (i ? ", " : "") + left[i];
    return did.empty() ? text : did + "; " + text;
}

}  // namespace

Result<Summary> restore(platform::Files& files, platform::Archives& archives, const std::string& archivePath,
                        const std::string& dataDir, platform::Serializer& serializer, Progress& progress,
                        const std::function<void(Step)>& afterStep) {
    // The staging folder and the swap are safe only while no other copy of the app can reach the folder.
    if (auto held = files.holdDataFolder(); !held)
        return Error{"the data folder cannot be locked for this copy of the app, and a restore runs only under its "
                     "lock: " + held.error()};
    else if (!*held)
        return Error{std::string("another copy of the app holds the data folder: ") + kDataInUse};
    const std::string data = files.fullPath(normalFolder(dataDir));
    // A data folder that is a link or a mount point stays, and what it holds is swapped inside it.
    const bool inPlace = files.dirExists(data) && files.staysInPlace(data);
    const std::string staging = inPlace ? data + "/" + kInPlaceStaging : data + kStagingSuffix;
    const std::string aside = inPlace ? data + "/" + kInPlaceAside : data + kAsideSuffix;
    if (!files.exists(archivePath)) return Error{"cannot read " + archivePath + ": not a file"};
    // Nothing is unpacked before the archive is known whole, and known to fit.
    auto plan = survey(files, archives, archivePath, platform::Files::parentPath(staging), progress);
    if (!plan) return Error{plan.error()};
    progress.report(0.05);

    // The staging folder is this restore's own: the data folder's lock keeps every other copy of the app (and
    // every other restore) away while it is in use.
    (void)files.removeTree(staging);
    if (auto made = files.createDir(staging); !made)
        return Error{"cannot prepare the restore beside " + data + ": " + made.error()};
    struct Cleanup {
        platform::Files& files;
        std::string path;
        ~Cleanup() { (void)files.removeTree(path); }
    } cleanup{files, staging};
    if (auto r = unpack(files, archives, archivePath, staging, *plan, progress); !r) return Error{r.error()};
    if (auto r = checkRecords(files, serializer, staging, *plan); !r) return Error{r.error()};
    // The settings travel inside the new folder: whoever sees the new data finds its settings with it.
    const std::string settingsText = plan->hasSettings ? plan->settingsText : settingsJson({});
    if (auto r = files.writeAll(staging + "/" + kPendingSettingsName, bytesOf(settingsText)); !r)
        return Error{"cannot unpack the backup (is the disk full?): " + r.error()};
    Summary summary;
    summary.files = int(plan->files.size());
    summary.bytes = plan->bytes;
    summary.bibles = int(plan->bibles.size());
    summary.settings = std::move(plan->settings);
    progress.report(0.95);
    if (afterStep) afterStep(Step::Checked);

    // The swap: the old folder aside, the new one in, the old one gone.
    const auto step = [&](platform::SwapStep step) {
        if (afterStep) afterStep(step == platform::SwapStep::MovedAside ? Step::MovedAside : Step::MovedIn);
    };
    auto swapped = inPlace ? files.swapFolderContents(staging, data, aside, step)
                           : files.swapFolder(staging, data, aside, step);
    if (!swapped) return Error{"cannot put the restored data in place: " + swapped.error()};
    progress.report(1);
    return summary;
}

std::string recoverInterruptedRestore(platform::Files& files, const std::string& dataDir, bool held) {
    const std::string data = files.fullPath(normalFolder(dataDir));
    if (!held) return recoverUnlocked(files, data);
    auto did = files.recoverFolderSwap(data + kStagingSuffix, data, data + kAsideSuffix);
    // A restore that swapped what the folder holds inside it (a link, a mount point).
    if (did && *did == platform::SwapRecovery::Nothing && files.dirExists(data))
        did = files.recoverFolderContentsSwap(data + "/" + kInPlaceStaging, data, data + "/" + kInPlaceAside);
    if (!did) return "a restore stopped halfway; the data set aside cannot be put back: " + did.error();
    switch (*did) {
        case platform::SwapRecovery::Nothing:
            return "";
        case platform::SwapRecovery::PutBack:
            return "a restore stopped halfway: the data from before it is back in place";
        case platform::SwapRecovery::Completed:
            return "a restore was completed; the data from before it is removed";
        case platform::SwapRecovery::Abandoned:
            return "a restore stopped before it changed anything; its unpacked files are removed";
    }
    return "";
}

std::string applyRestoredSettings(platform::Files& files, const std::string& dataDir, platform::Settings& store) {
    const std::string path = files.fullPath(normalFolder(dataDir)) + "/" + kPendingSettingsName;
    if (!files.exists(path)) return "";
    std::string did;
    if (files.info(path).size > kMaxSettingsBytes) {
        did = "the settings of the restored backup are too large, and are left out";
    } else if (auto bytes = files.readAll(path); !bytes) {
        did = "the settings of the restored backup cannot be read: " + bytes.error();
    } else if (auto entries = settingsFromJson(std::string(bytes->begin(), bytes->end())); !entries) {
        did = entries.error();
    } else {
        store.replaceAll(*entries);
        did = "the settings of the restored backup are in place (" + std::to_string(entries->size()) + ")";
    }
    // Applied again at the next start, should the app stop before this: the same settings, the same result.
    (void)files.remove(path);
    return did;
}

}  // namespace quorane::backup
