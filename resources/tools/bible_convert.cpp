// Build-time converter: turns a Bible in Zefania XML, OSIS, USFX or USFM into the app's text/bible.xml.
// Usage: quorane_bible_convert IN OUT
#include <iostream>

#include "backends/common/posix_files.h"
#include "backends/common/pugi_xml.h"
#include "scripture/bible_import.h"

int main(int argc, char** argv) {
    using namespace quorane;
    if (argc != 3) {
        std::cerr << "usage: quorane_bible_convert IN OUT\n";
        return 2;
    }
    backend::PosixFiles files("");
    auto text = bible::readTextFile(files, argv[1]);
    auto converted = text ? bible::convert(bible::read(quorane::backend::PugiXml(), std::move(*text))) : Result<bible::Converted>(Error{text.error()});
    if (!converted) {
        std::cerr << "quorane_bible_convert: refused: " << argv[1] << ": " << converted.error() << "\n";
        return 1;
    }
    for (const auto& line : converted->report) std::cout << line << "\n";
    if (auto done = bible::writeFileAtomically(files, argv[2], converted->resource); !done) {
        std::cerr << "quorane_bible_convert: " << done.error() << "\n";
        return 1;
    }
    return 0;
}
