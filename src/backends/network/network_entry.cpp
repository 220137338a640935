// The entry points through which the common backend makes this library's services once it has opened it
// (backends/common/network_library.h).
#include "backends/network/curl_http.h"
#include "backends/network/module_library_repositories.h"

extern "C" {

__attribute__((visibility("default"))) quorane::platform::ModuleRepositories* quorane_network_modules(
    quorane::platform::Files* files) {
    return new quorane::backend::ModuleLibraryRepositories(*files);
}

__attribute__((visibility("default"))) quorane::platform::Http* quorane_network_http() {
    return new quorane::backend::CurlHttp();
}
}
