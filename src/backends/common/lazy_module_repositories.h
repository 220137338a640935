#pragma once
// The module repositories of the network library, opened at the first call (see network_library.h).
#include <memory>
#include <mutex>

#include "platform/files.h"
#include "platform/module_repositories.h"

namespace quorane::backend {

class LazyModuleRepositories final : public platform::ModuleRepositories {
public:
    explicit LazyModuleRepositories(platform::Files& files) : files_(files) {}

    Result<std::vector<platform::RepositoryModule>> catalog(const std::string& repository,
                                                            platform::TaskProgress& progress) override;
    Result<platform::DownloadedModule> download(const std::string& repository, const std::string& name,
                                                std::size_t maxVerses, platform::TaskProgress& progress) override;

private:
    // The repositories, made once from any thread (calls come from tasks); null with the reason when the
    // network library cannot be opened.
    platform::ModuleRepositories* reached(std::string& why);

    platform::Files& files_;
    std::once_flag once_;
    std::unique_ptr<platform::ModuleRepositories> real_;
    std::string error_;
};

}  // namespace quorane::backend
