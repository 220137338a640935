/*
 * Builds the app's folder and file names from the environment, the executable's place and paths
 * fixed at build time. Nothing is created or cached here: each call works its answer out again.
 */
#include "backends/common/paths.h"

#include <cstdlib>
#include <filesystem>

namespace quorane::backend {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to the empty string counts as unset, so the callers' fallbacks apply to it
    // too.
    return v && *v ? std::string(v) : std::string();
}

std::string home() {
    std::string h = env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

// An installed app keeps its resources beside the executable's prefix; the build tree uses the
// folders CMake names.
std::string exeDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // For /opt/q/bin/quorane this gives /opt/q/bin, and the callers then look in
    // /opt/q/bin/../share/quorane.
    return ec ? std::string() : p.parent_path().string();
}

}  // namespace

std::string xdgDataHome() {
    std::string d = env("XDG_DATA_HOME");
    return d.empty() ? home() + "/.local/share" : d;
}

std::string xdgConfigHome() {
    std::string d = env("XDG_CONFIG_HOME");
    return d.empty() ? home() + "/.config" : d;
}

std::string defaultDataDir() { return xdgDataHome() + "/quorane"; }
std::string userResourcesDir() { return xdgDataHome() + "/quorane-resources"; }
std::string settingsFile() { return xdgConfigHome() + "/quorane/settings.json"; }

std::vector<std::string> builtinResourceDirs() {
    std::vector<std::string> dirs;
    const std::string installed = exeDir() + "/../share/quorane/resources";
    // Listed first, so installed resources come before the two build-time folders, which are added
    // without a check.
    if (std::filesystem::is_directory(installed)) dirs.push_back(installed);
    dirs.push_back(QUORANE_BUILD_RESOURCES);
    dirs.push_back(QUORANE_SOURCE_RESOURCES);
    return dirs;
}

std::string scenesDir() {
    const std::string installed = exeDir() + "/../share/quorane/scenes";
    if (std::filesystem::is_directory(installed)) return installed;
    return QUORANE_SCENES;
}

}  // namespace quorane::backend
