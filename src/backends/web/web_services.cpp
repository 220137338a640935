#include "backends/web/web_services.h"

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
#include "backends/web/page_notifications.h"
#include "backends/web/page_permissions.h"
#include "backends/web/page_sha256.h"
#include "backends/web/page_system.h"
#include "backends/web/unserved_services.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_music.h"
#include "backends/web/whole_tasks.h"
#include "backends/web/zip_archives.h"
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

}  // namespace

// Members are declared in the order they depend on each other: what is destroyed last comes first.
struct WebServices::Impl {
    Impl()
        : files(kWebDataDir),
          settings(files, log, std::string(kWebDataDir) + "/settings.json"),
          resources({kWebResourcesDir, kWebPreparedDir}),
          archives([] { return std::make_unique<PageSha256>(); }),
          music(audio, log),
          notifications(clock, log),
          permissions(log),
          system(log),
          android([this](const std::string& title, const std::string& text) { return system.share(title, text); },
                  music) {
        for (const std::string& stale : files.removeStaleTemporaryFiles())
            log.line("removed the temporary file of an interrupted save: " + stale);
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
        s.android = &android;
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
    FileResources resources;
    BrowserCulture culture;
    StbPictures pictures;
    BrowserXml xml;
    PosixFileCopier copier;
    WholeTasks tasks;
    UnservedPhotos photos;
    NrbfSerializer serializer;
    ZipArchives archives;
    WebAudio audio;
    PageMusic music;
    FetchHttp http;
    PageNotifications notifications;
    PagePermissions permissions;
    PageSystem system;
    NoAndroid android;
    UnservedPicker picker;
    UnservedFileHandling fileHandling;
    platform::Services s;
};

WebServices::WebServices() : impl_(std::make_unique<Impl>()) {}
WebServices::~WebServices() = default;

platform::Services& WebServices::services() { return impl_->s; }

void WebServices::pump() { impl_->tasks.pump(); }

}  // namespace quorane::backend
