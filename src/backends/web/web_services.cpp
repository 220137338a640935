#include "backends/web/web_services.h"

#include <filesystem>
#include <random>

#include "backends/common/file_copier.h"
#include "backends/common/file_resources.h"
#include "backends/common/file_settings.h"
#include "backends/common/local_clock.h"
#include "backends/common/stb_pictures.h"
#include "backends/web/browser_culture.h"
#include "backends/web/browser_xml.h"
#include "backends/web/fetch_http.h"
#include "backends/web/idb_files.h"
#include "backends/web/page_file_handling.h"
#include "backends/web/page_notifications.h"
#include "backends/web/page_permissions.h"
#include "backends/web/page_photo_bridge.h"
#include "backends/web/page_photos.h"
#include "backends/web/page_picker.h"
#include "backends/web/page_sha256.h"
#include "backends/web/page_system.h"
#include "backends/web/site_resources.h"
#include "backends/web/unserved_services.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_music.h"
#include "backends/web/whole_tasks.h"
#include "backends/web/zip_archives.h"
#include "core/backup.h"
#include "core/records/nrbf_serializer.h"
#include "platform/random.h"

namespace quorane::backend {
namespace {

class PageRandom final : public platform::Random {
public:
    int range(int min, int max) override {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }

private:
    std::mt19937 engine_{std::random_device{}()};
};

// The data folder, made when missing. The data of a page from before the data folder had a folder of its own
// (its files right in the kept folder, beside the settings) moves into it.
std::string dataFolder(platform::Log& log) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path store = kWebStoreDir, data = kWebDataDir;
    const std::string dataName = data.filename().string();
    fs::create_directories(data, ec);
    if (ec) log.line("the data folder " + data.string() + " cannot be made: " + ec.message());
    bool moved = false;
    for (const auto& entry : fs::directory_iterator(store, ec)) {
        const std::string name = entry.path().filename().string();
        // The settings and their temporary files stay, as do the data folder and a restore's folders beside it.
        const bool temporary = !name.empty() && name[0] == '.' && name.find(".tmp-") != std::string::npos;
        if (name == "settings.json" || temporary || name.rfind(dataName, 0) == 0) continue;
        std::error_code failed;
        fs::rename(entry.path(), data / name, failed);
        if (failed) log.line("cannot move " + name + " into the data folder: " + failed.message());
        else moved = true;
    }
    if (moved) {
        log.line("the saved files moved into the data folder " + data.string());
        IdbFiles::flush();
    }
    return data.string();
}

}  // namespace

// Members are declared in the order they depend on each other: what is destroyed last comes first.
struct WebServices::Impl {
    Impl()
        : files(dataFolder(log), {kWebStoreDir, kWebInstalledDir}),
          // The settings lie beside the data folder, inside the kept folder: whatever flushes the data folder
          // to the database flushes them too.
          settings(files, log, std::string(kWebStoreDir) + "/settings.json"),
          resources({kWebInstalledDir, kWebResourcesDir, kWebPreparedDir}, kWebInstalledDir, kWebFetchedDir),
          archives([] { return std::make_unique<PageSha256>(); }),
          music(audio, log),
          notifications(clock, log),
          permissions(log),
          system(log),
          android([this](const std::string& title, const std::string& text) { return system.share(title, text); },
                  music),
          picker(log),
          bridge(android, picker),
          photos(files, pictures, tasks),
          fileHandling(files, pictures, tasks, log) {
        // The page runs once it holds the data, or where nothing can lock it: then another page may be at
        // work on it, and nothing of a restore's or a backup's is removed.
        const auto hold = files.holdDataFolder();
        const bool held = hold && *hold;
        if (!hold) log.line(hold.error() + "; a restore will refuse");
        if (const std::string did = backup::recoverInterruptedRestore(files, kWebDataDir, held); !did.empty()) {
            log.line(did);
            IdbFiles::flush();
        }
        for (const std::string& did : backup::finishRestore(files, kWebDataDir, settings, kWebInstalledDir)) log.line(did);
        if (const std::string did = backup::sweepInterruptedBackup(files, kWebDataDir, held); !did.empty()) log.line(did);
        for (const std::string& stale : files.removeStaleTemporaryFiles())
            log.line("removed the temporary file of an interrupted save: " + stale);
        files.onWritten([this](const std::string& path) { picker.written(path); });
        s.files = &files;
        s.settings = &settings;
        s.log = &log;
        s.resources = &resources;
        s.clock = &clock;
        s.random = &random;
        s.audio = &audio;
        s.http = &http;
        s.notifications = &notifications;
        s.push = &system;
        s.permissions = &permissions;
        s.android = &bridge;
        s.filePicker = &picker;
        s.fileHandling = &fileHandling;
        s.fileCopier = &copier;
        s.system = &system;
        s.culture = &culture;
        s.pictures = &pictures;
        s.photos = &photos;
        s.serializer = &serializer;
        s.tasks = &tasks;
        s.xml = &xml;
        s.archives = &archives;
        s.modules = nullptr;  // the page reaches no module repository
    }

    ConsoleLog log;
    LocalClock clock;
    PageRandom random;
    IdbFiles files;
    FileSettings settings;
    SiteResources resources;
    BrowserCulture culture;
    StbPictures pictures;
    BrowserXml xml;
    PosixFileCopier copier;
    WholeTasks tasks;
    NrbfSerializer serializer;
    ZipArchives archives;
    WebAudio audio;
    PageMusic music;
    FetchHttp http;
    PageNotifications notifications;
    PagePermissions permissions;
    PageSystem system;
    NoAndroid android;
    PagePicker picker;
    PagePhotoBridge bridge;
    PagePhotos photos;
    PageFileHandling fileHandling;
    platform::Services s;
};

WebServices::WebServices() : impl_(std::make_unique<Impl>()) {}
WebServices::~WebServices() = default;

platform::Services& WebServices::services() { return impl_->s; }

void WebServices::pump() {
    impl_->picker.pump();
    impl_->resources.pump();
    impl_->tasks.pump();
    impl_->files.pump();
}

}  // namespace quorane::backend
