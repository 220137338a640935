#pragma once
// The Bibles installed on this device, in the resources folder the platform names for the user
// (`Resources::installDir()`): the one in use is "text/bible.xml" there, which is read before the built-in
// Bibles; the others are kept in "Biblias/" beside it, one file each ("Biblias/almeida-1819.xml"), in the same
// resource form. Switching moves files by renaming them, so nothing is copied and nothing is lost: the Bible
// in use goes aside into "Biblias/" under the name its title gives, and the chosen one takes its place.
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::bible {

// The folder, inside the resources folder, where the installed Bibles not in use are kept.
inline constexpr const char* kKeptFolder = "Biblias";
// The id of the installed Bible in use.
inline constexpr const char* kInUseId = "atual";

struct InstalledBible {
    std::string id;     // kInUseId for the one in use, else its file name in kKeptFolder without ".xml"
    std::string title;  // as its resource names it
    std::string language;
    bool inUse = false;
};

// The file name an installed Bible is kept under: its title in lower-case letters and digits joined by "-"
// ("Almeida 1819 (Bíblia Livre)" -> "almeida-1819-biblia-livre"), "biblia" when nothing is left.
std::string keptName(const std::string& title);
// Whether `id` names a kept Bible (letters, digits and "-" only), so that an id never leads elsewhere.
bool validKeptName(const std::string& id);

// The installed Bibles: the one in use first (when one is), then the kept ones by title.
std::vector<InstalledBible> listInstalled(const platform::Files& files, const std::string& dir);
// Puts the Bible in use aside (nothing to do when none is installed in use): the built-in one is read again.
// Gives the id it is kept under (empty when there was none).
Result<std::string> putAside(platform::Files& files, const std::string& dir);
// Makes a kept Bible the one in use; the one in use before is kept aside.
Result<void> useKept(platform::Files& files, const std::string& dir, const std::string& id);
// Removes an installed Bible from this device (kInUseId: the one in use; the built-in one is read again).
Result<void> removeBible(platform::Files& files, const std::string& dir, const std::string& id);

}  // namespace quorane::bible
