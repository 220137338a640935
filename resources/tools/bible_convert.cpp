// Build-time converter: turns a Bible in Zefania XML, OSIS or USFX into the app's text/bible.xml.
// Usage: quorane_bible_convert IN OUT
#include <string>
#include <vector>

#include "scripture/bible_import.h"

int main(int argc, char** argv) {
    std::vector<std::string> args{"convert"};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return quorane::runBibleCommand(args, std::string());
}
