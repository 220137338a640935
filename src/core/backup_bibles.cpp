// The installed Bibles in a backup: the one in use and those kept beside it, as they lie in the resources
// folder the platform names for the user; a restore brings them back once the data folder is in place.
#include "core/backup.h"
#include "core/backup_parts.h"
#include "scripture/installed_bibles.h"
#include "scripture/scripture.h"

namespace quorane::backup {

using namespace parts;

namespace parts {

bool isBibleName(const std::string& rel) {
    if (rel == scripture::kBiblePath) return true;
    const std::string kept = std::string(bible::kKeptFolder) + "/";
    if (rel.rfind(kept, 0) != 0 || !rel.ends_with(".xml")) return false;
    const std::string id = rel.substr(kept.size(), rel.size() - kept.size() - 4);
    return bible::validKeptName(id);
}

bool isBibleFolder(const std::string& rel) {
    return rel == platform::Files::parentPath(scripture::kBiblePath) || rel == bible::kKeptFolder;
}

std::vector<std::string> installedBibles(const platform::Files& files, const std::string& installDir) {
    std::vector<std::string> out;
    if (installDir.empty()) return out;
    if (files.exists(installDir + "/" + scripture::kBiblePath)) out.push_back(scripture::kBiblePath);
    for (const std::string& path : files.listFiles(installDir + "/" + bible::kKeptFolder)) {
        const std::string rel = std::string(bible::kKeptFolder) + "/" + platform::Files::fileName(path);
        if (isBibleName(rel)) out.push_back(rel);
    }
    return out;
}

}  // namespace parts

std::string bringRestoredBibles(platform::Files& files, const std::string& dataDir, const std::string& installDir) {
    const std::string pending = files.fullPath(normalFolder(dataDir)) + "/" + kPendingBiblesName;
    if (!files.dirExists(pending)) return "";
    if (installDir.empty()) {
        (void)files.removeTree(pending);
        return "this device keeps no installed Bibles: those of the restored backup are left out";
    }
    // Those kept aside first, then the one in use: the Bible in use on this device before stays, kept aside.
    // Nothing of this device is removed, and doing it again (after a stop halfway) gives the same.
    int brought = 0;
    std::string failed;
    const auto bring = [&](const std::string& rel) {
        auto bytes = files.readAll(pending + "/" + rel);
        const std::string to = installDir + "/" + rel;
        if (!bytes) return failed = bytes.error(), false;
        if (auto made = files.createDir(platform::Files::parentPath(to)); !made) return failed = made.error(), false;
        if (auto written = files.writeAll(to, *bytes); !written) return failed = written.error(), false;
        ++brought;
        return true;
    };
    for (const std::string& path : files.listFiles(pending + "/" + bible::kKeptFolder)) {
        const std::string rel = std::string(bible::kKeptFolder) + "/" + platform::Files::fileName(path);
        if (isBibleName(rel) && !bring(rel)) break;
    }
    const std::string inUse = pending + "/" + scripture::kBiblePath;
    if (failed.empty() && files.exists(inUse)) {
        const auto mine = files.readAll(installDir + "/" + scripture::kBiblePath);
        const auto theirs = files.readAll(inUse);
        if (!(mine && theirs && *mine == *theirs)) {
            if (auto aside = bible::putAside(files, installDir); !aside) failed = aside.error();
        }
        if (failed.empty()) bring(scripture::kBiblePath);
    }
    if (!failed.empty())
        return "the Bibles of the restored backup cannot all be installed (tried again at the next start): " + failed;
    (void)files.removeTree(pending);
    return "the Bibles of the restored backup are installed (" + std::to_string(brought) + ")";
}

std::vector<std::string> finishRestore(platform::Files& files, const std::string& dataDir, platform::Settings& store,
                                       const std::string& installDir) {
    std::vector<std::string> did;
    for (std::string line : {applyRestoredSettings(files, dataDir, store), bringRestoredBibles(files, dataDir, installDir)})
        if (!line.empty()) did.push_back(std::move(line));
    return did;
}

}  // namespace quorane::backup
