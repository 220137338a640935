#pragma once
// Module repositories reached through the module library's install manager. Each call works in a
// temporary folder of its own (made and removed through the file layer): the repository's module list is
// fetched there, a module is installed there and read verse by verse, and the folder goes afterwards.
#include "platform/files.h"
#include "platform/module_repositories.h"

namespace quorane::backend {

class ModuleLibraryRepositories final : public platform::ModuleRepositories {
public:
    explicit ModuleLibraryRepositories(platform::Files& files) : files_(files) {}

    Result<std::vector<platform::RepositoryModule>> catalog(const std::string& repository,
                                                            platform::TaskProgress& progress) override;
    Result<platform::DownloadedModule> download(const std::string& repository, const std::string& name,
                                                std::size_t maxVerses, platform::TaskProgress& progress) override;

private:
    platform::Files& files_;
};

}  // namespace quorane::backend
