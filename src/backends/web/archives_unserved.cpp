// The page imports no Bible from a file yet (the Bible sources read zips through libarchive): the import
// says so, and nothing is changed.
#include "scripture/bible_sources.h"

namespace quorane::bible {

Result<ImportedBible> readPath(const platform::Files&, const platform::XmlParser&, const std::string&) {
    return Error{"Ainda não disponível no navegador: importar uma Bíblia de um arquivo"};
}

}  // namespace quorane::bible
