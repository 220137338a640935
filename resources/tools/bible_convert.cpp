// Build-time converter: turns a Bible in Zefania XML, OSIS, USFX or USFM into the app's Bible resource.
// Usage: quorane_bible_convert IN OUT [--conf MODULE.conf] [--title TITLE] [--source TEXT]
// A module's configuration gives the rights (DistributionLicense) and the description (About) the credits
// show; --title names the translation where the source's own name does not fit what the app keeps of it.
#include <fstream>
#include <iostream>
#include <string>

#include "backends/common/posix_files.h"
#include "backends/common/pugi_xml.h"
#include "scripture/bible_import.h"

namespace {

// The value of `key` in a module configuration ("Key=Value" lines; a line ending in "\" goes on in the next).
std::string confValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line, value;
    bool found = false, more = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (more) {
            value += line;
        } else if (line.rfind(key + "=", 0) == 0) {
            value = line.substr(key.size() + 1);
            found = true;
        } else {
            continue;
        }
        more = !value.empty() && value.back() == '\\' && (value.size() < 2 || value[value.size() - 2] != '\\');
        if (more) value.pop_back();
        if (found && !more) break;
    }
    return quorane::bible::plainConfText(value, value.size());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorane;
    if (argc < 3 || argc % 2 == 0) {
        std::cerr << "usage: quorane_bible_convert IN OUT [--conf MODULE.conf] [--title TITLE] [--source TEXT]\n";
        return 2;
    }
    std::string conf, title, source;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--conf") conf = argv[i + 1];
        else if (option == "--title") title = argv[i + 1];
        else if (option == "--source") source = argv[i + 1];
        else {
            std::cerr << "quorane_bible_convert: unknown option " << option << "\n";
            return 2;
        }
    }
    backend::PosixFiles files("");
    auto text = bible::readTextFile(files, argv[1]);
    auto bible = text ? bible::read(quorane::backend::PugiXml(), std::move(*text))
                      : Result<bible::ImportedBible>(Error{text.error()});
    if (bible) {
        if (!conf.empty()) {
            bible->license = confValue(conf, "DistributionLicense");
            bible->about = confValue(conf, "About");
        }
        if (!title.empty()) bible->title = title;
        if (!source.empty()) bible->source = source;
    }
    auto converted = bible::convert(bible);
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
