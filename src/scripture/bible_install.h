#pragma once
// Bibles from module repositories: the catalogue of a repository and the download of one module, through
// the platform's module repositories (`Services::modules`; none on a device that reaches none, and then
// both say so). A downloaded module's verses become an ImportedBible, so it is checked and installed like any
// imported file.
//
// Both steps block while they talk to the network: run them as a task. `Progress` is the task's: the share of
// the current transfer goes there, and a stop asked there ends the running transfer.
#include <optional>
#include <string>
#include <vector>

#include "platform/module_repositories.h"
#include "platform/result.h"
#include "platform/tasks.h"
#include "scripture/bible_import.h"

namespace quorane::bible {

using Progress = platform::TaskProgress;

struct ModuleInfo {
    std::string name;         // the module's name ("porAlmeida1911"): letters, digits and "_" only
    std::string language;     // two-letter code when the module gives one
    std::string description;  // one line
};

// The environment setting that names the repository used when none is named.
inline constexpr const char* kRepositorySetting = "QUORANE_BIBLE_REPOSITORY";

// The repository used when none is named: the one the environment configures (kRepositorySetting, read
// through System::environment by the caller), else the module project's main repository.
std::string defaultRepository(const std::optional<std::string>& configured);

// Whether a text is a module name (letters, digits, "_", "-"; at most 64 characters): names from a
// repository become folder names, so nothing else is accepted.
bool validModuleName(const std::string& name);

// The Bibles a repository offers, sorted by language then name.
Result<std::vector<ModuleInfo>> fetchCatalog(platform::ModuleRepositories* repositories, const std::string& repository,
                                             Progress& progress);

// Downloads module `name` from the repository and reads it. Nothing is left on disk afterwards.
Result<ImportedBible> downloadBible(platform::ModuleRepositories* repositories, const std::string& repository,
                                    const std::string& name, Progress& progress);

// Orders a catalogue with the modules in `language` first (then by language and name), for the chooser.
void sortLanguageFirst(std::vector<ModuleInfo>& modules, const std::string& language);

}  // namespace quorane::bible
