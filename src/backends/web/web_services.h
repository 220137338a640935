#pragma once
// The platform services of the page: files in the browser's database, settings in a file there, the
// built-in resources packed with the page, culture data from the browser, tasks run whole between frames,
// zips through the page's own reader and writer, and for what the page does not serve yet, services that
// say so.
#include <memory>

#include "platform/services.h"

namespace quorane::backend {

// Where the page keeps what it has: the folder kept in the browser's database (the page mounts it) with the
// settings and the data folder in it, the packed resources, and what the build prepared (the scene bundle,
// the Bible's verse table). The data folder lies inside the kept folder, so that a restore unpacks beside it
// and swaps it there.
inline constexpr const char* kWebStoreDir = "/data";
inline constexpr const char* kWebDataDir = "/data/app";
inline constexpr const char* kWebResourcesDir = "/resources";
// The user's resources (the Bibles installed from files), kept in the browser's database beside the store.
inline constexpr const char* kWebInstalledDir = "/installed";
inline constexpr const char* kWebPreparedDir = "/prepared";
inline constexpr const char* kWebScenes = "/prepared/scenes.json";
// The resources the site holds apart, once fetched (in the page's memory only: the offline worker keeps them).
inline constexpr const char* kWebFetchedDir = "/fetched";

class WebServices {
public:
    WebServices();
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    platform::Services& services();
    // Answers of tasks reach the app here, between frames.
    void pump();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorane::backend
