#pragma once
// What reaches the network (the module library's repositories, HTTP through libcurl) is a library of its
// own, libquorane_network.so beside this one (backends/network/), opened the first time a service needs
// it. The libraries it brings (the module library, libcurl and their TLS, name and directory services)
// would otherwise be loaded and linked before the first frame, for a start that reaches no network.
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/module_repositories.h"
#include "platform/result.h"

namespace quorane::backend {

// The entry points the network library exports (backends/network/network_entry.cpp).
using MakeModuleRepositories = platform::ModuleRepositories* (*)(platform::Files* files);
using MakeHttp = platform::Http* (*)();

struct NetworkEntries {
    MakeModuleRepositories modules = nullptr;
    MakeHttp http = nullptr;
};

// Opens the library once, from any thread (later calls give the same answer at once): its entry points, or
// why it could not be opened.
Result<NetworkEntries> networkLibrary();

}  // namespace quorane::backend
