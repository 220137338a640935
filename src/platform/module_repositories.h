#pragma once
// Module repositories: the online libraries of Bible modules a device may download from. A backend that
// reaches none (a browser) leaves `Services::modules` empty, and the app says so.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/tasks.h"

namespace quorane::platform {

// A module as a repository lists it.
struct RepositoryModule {
    std::string name;
    std::string language;     // as the module gives it ("pt", "por", "pt-BR"), or empty
    std::string description;  // as the module gives it, possibly on several lines
    std::string license;      // the rights its configuration declares (DistributionLicense), or empty
    std::string about;        // its configuration's longer description (About), or empty
    bool bible = false;       // a Bible (not a commentary, a dictionary ...)
};

// One verse of a downloaded module, in the module's order.
struct ModuleVerse {
    std::string book;  // OSIS name ("Gen")
    int chapter = 0, verse = 0;
    std::string text;  // plain text, white space as it comes
};

struct DownloadedModule {
    RepositoryModule module;
    std::vector<ModuleVerse> verses;
};

class ModuleRepositories {
public:
    virtual ~ModuleRepositories() = default;

    // The modules `repository` (an "http://", "https://" or "ftp://" address) offers. Blocks while it talks
    // to the network: run it as a task; a stop asked through `progress` ends the transfer.
    virtual Result<std::vector<RepositoryModule>> catalog(const std::string& repository, TaskProgress& progress) = 0;

    // Downloads module `name`, which must be a Bible that needs no key, and reads its verses in order, at most
    // `maxVerses` of them. Nothing is left on disk afterwards. Blocks like `catalog`.
    virtual Result<DownloadedModule> download(const std::string& repository, const std::string& name,
                                              std::size_t maxVerses, TaskProgress& progress) = 0;
};

}  // namespace quorane::platform
