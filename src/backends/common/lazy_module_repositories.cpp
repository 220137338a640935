/*
 * Opens the network library at the first call and passes each call on to the repositories it
 * makes. Both methods go through reached(), where simultaneous first callers wait for one attempt
 * and share its outcome.
 */
#include "backends/common/lazy_module_repositories.h"

#include "backends/common/network_library.h"

namespace quorane::backend {

platform::ModuleRepositories* LazyModuleRepositories::reached(std::string& why) {
    // Failure is final too: returning from the lambda marks the flag as done, so later calls get
    // the same error without a new attempt.
    std::call_once(once_, [this] {
        auto library = networkLibrary();
        if (!library) {
            error_ = library.error();
            return;
        }
        real_.reset(library->modules(&files_));
    });
    // No lock is needed here: call_once makes the writes above visible to each caller, and nothing
    // changes these members afterwards.
    why = error_;
    return real_.get();
}

Result<std::vector<platform::RepositoryModule>> LazyModuleRepositories::catalog(const std::string& repository,
                                                                                platform::TaskProgress& progress) {
    std::string why;
    platform::ModuleRepositories* real = reached(why);
    if (!real) return Error{why};
    return real->catalog(repository, progress);
}

Result<platform::DownloadedModule> LazyModuleRepositories::download(const std::string& repository,
                                                                    const std::string& name, std::size_t maxVerses,
                                                                    platform::TaskProgress& progress) {
    std::string why;
    platform::ModuleRepositories* real = reached(why);
    if (!real) return Error{why};
    return real->download(repository, name, maxVerses, progress);
}

}  // namespace quorane::backend
