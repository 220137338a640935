#pragma once
// Module repositories reached through the module library's install manager. Each call works in a
// temporary folder of its own (made and removed through the file layer): the repository's module list is
// fetched there and unpacked by this class (plain "mods.d/NAME.conf" files only), a module is installed
// there and read verse by verse, and the folder goes afterwards. Nothing a repository names (archive
// entries, a module's data path, listed file names) can lead outside that folder: such a module or entry is
// refused before anything is written. Every transfer goes through `BoundedTransport`, within a deadline and
// a byte budget per call.
#include <cstdint>

#include "platform/files.h"
#include "platform/module_repositories.h"

namespace quorane::backend {

// How long and how much a call may take.
struct RepositoryLimits {
    long stallMillis = 30000;                          // a transfer that receives nothing for this long ends
    long catalogMillis = 120000;                       // the whole module list
    long downloadMillis = 900000;                      // the module list and one module
    std::uint64_t catalogBytes = 16u * 1024u * 1024u;  // the packed module list
    std::uint64_t unpackedCatalogBytes = 64u * 1024u * 1024u;
    std::uint64_t moduleBytes = 512u * 1024u * 1024u;  // a module whose configuration gives no size
};

class ModuleLibraryRepositories final : public platform::ModuleRepositories {
public:
    explicit ModuleLibraryRepositories(platform::Files& files, RepositoryLimits limits = {})
        : files_(files), limits_(limits) {}

    Result<std::vector<platform::RepositoryModule>> catalog(const std::string& repository,
                                                            platform::TaskProgress& progress) override;
    Result<platform::DownloadedModule> download(const std::string& repository, const std::string& name,
                                                std::size_t maxVerses, platform::TaskProgress& progress) override;

private:
    platform::Files& files_;
    RepositoryLimits limits_;
};

}  // namespace quorane::backend
