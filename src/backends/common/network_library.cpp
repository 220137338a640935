#include "backends/common/network_library.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

namespace quorane::backend {
namespace {

// Beside the library this code is in: the build keeps its libraries in one folder.
std::string networkLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&networkLibrary), &info) && info.dli_fname) {
        std::string here = info.dli_fname;
        const auto slash = here.rfind('/');
        if (slash != std::string::npos) return here.substr(0, slash + 1) + "libquorane_network.so";
    }
    return "libquorane_network.so";
}

}  // namespace

Result<NetworkEntries> networkLibrary() {
    static std::once_flag once;
    static std::optional<Result<NetworkEntries>> opened;
    std::call_once(once, [] {
        const std::string path = networkLibraryPath();
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            opened.emplace(Error{"the network library cannot be opened: " + std::string(why ? why : path)});
            return;
        }
        NetworkEntries entries;
        entries.modules = reinterpret_cast<MakeModuleRepositories>(dlsym(library, "quorane_network_modules"));
        entries.http = reinterpret_cast<MakeHttp>(dlsym(library, "quorane_network_http"));
        if (!entries.modules || !entries.http) {
            opened.emplace(Error{"the network library " + path + " lacks its entry points"});
            return;
        }
        opened.emplace(entries);  // kept open for the life of the process: the services it made live in it
    });
    return *opened;
}

}  // namespace quorane::backend
