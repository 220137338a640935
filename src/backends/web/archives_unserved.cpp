// The page reads and writes no archive yet (backups, Bibles in zips): what needs one says so, and nothing is
// changed. Settings from elsewhere still go into the store as they come.
#include "core/backup.h"
#include "scripture/bible_sources.h"

namespace quorane {
namespace {

constexpr const char* kNoArchives = "Ainda não disponível no navegador: arquivos compactados";

}  // namespace

namespace backup {

Result<Summary> create(platform::Files&, const std::string&, const std::vector<platform::Settings::Entry>&,
                       const std::string&, const std::string&, const std::string&, Progress&) {
    return Error{kNoArchives};
}

Result<Summary> restore(platform::Files&, const std::string&, const std::string&, platform::Serializer&, Progress&,
                        const std::function<void(Step)>&) {
    return Error{kNoArchives};
}

}  // namespace backup

namespace bible {

Result<ImportedBible> readPath(const platform::Files&, const platform::XmlParser&, const std::string&) {
    return Error{kNoArchives};
}

}  // namespace bible
}  // namespace quorane
