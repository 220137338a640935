#pragma once
// Where the app keeps its things on a desktop system (XDG base directories).
#include <string>
#include <vector>

namespace quorane::backend {

std::string xdgDataHome();    // $XDG_DATA_HOME, else ~/.local/share
std::string xdgConfigHome();  // $XDG_CONFIG_HOME, else ~/.config
std::string defaultDataDir();  // xdgDataHome()/quorane: the app data folder
// Resources the user installed (for example an imported Bible): they replace the built-in ones of the
// same relative path when the app runs on the desktop. `quorane script` never looks here.
std::string userResourcesDir();  // xdgDataHome()/quorane-resources
std::string settingsFile();      // xdgConfigHome()/quorane/settings.json
// The built-in resource folders, in lookup order (made at build time first, then the committed ones).
std::vector<std::string> builtinResourceDirs();
std::string scenesDir();

}  // namespace quorane::backend
