#include "backends/desktop/desktop_services.h"

#include <cstdlib>
#include <filesystem>

#include "backends/common/file_copier.h"
#include "backends/common/file_resources.h"
#include "backends/common/file_settings.h"
#include "backends/common/icu_culture.h"
#include "backends/common/lib_archives.h"
#include "backends/common/lazy_http.h"
#include "backends/common/lazy_module_repositories.h"
#include "backends/common/paths.h"
#include "backends/common/photo_thumbnails.h"
#include "backends/common/pool_tasks.h"
#include "backends/common/posix_files.h"
#include "backends/common/pugi_xml.h"
#include "backends/common/slice_tasks.h"
#include "backends/common/stb_pictures.h"
#include "backends/desktop/android_desktop.h"
#include "backends/desktop/audio_sdl.h"
#include "backends/desktop/notify_desktop.h"
#include "backends/desktop/picker_desktop.h"
#include "backends/desktop/system_desktop.h"
#include "core/backup.h"
#include "core/records/nrbf_serializer.h"

namespace quorane::backend {
namespace {

// The user's culture from the locale ("pt_BR.UTF-8" -> "pt-BR"); "pt-BR" when there is none.
std::string userCulture() {
    // LC_ALL is read before LANG; a value that is unset, empty, "C" or "POSIX" falls through to
    // the next.
    for (const char* var : {"LC_ALL", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string name = v;
        // Cuts at the encoding or the modifier, whichever comes first: "de_DE@euro" becomes
        // "de_DE". With neither, npos keeps the whole name.
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") continue;
        for (char& c : name)
            if (c == '_') c = '-';
        return name;
    }
    return "pt-BR";
}

std::string dataDirOf(const DesktopOptions& options) {
    return options.dataDir.empty() ? defaultDataDir() : options.dataDir;
}

std::vector<std::string> resourceDirsOf(const DesktopOptions& options) {
    // The list runs from overlay to user to built-in directories, and FileResources receives it in
    // that order.
    std::vector<std::string> dirs = options.resourceOverlay;
    dirs.push_back(userResourcesDir());
    for (const std::string& d : builtinResourceDirs()) dirs.push_back(d);
    return dirs;
}

// Returns the path even when creation fails, since the error code overload reports a filesystem
// error instead of throwing. Wrapping dataDir in this call makes the attempt happen before the log
// and files are given that path.
std::string createdDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// Workers for the tasks: enough that a long download or backup leaves room for the photos of a list.
constexpr int kTaskWorkers = 3;
// Photos made at the same time (each holds a whole decoded photo).
constexpr int kPhotosAtOnce = 2;

// In the window the workers start once the first frame is shown: a task a screen starts as it opens (a look
// at the module repository, a photo) waits until then instead of sharing the first frame's time.
std::unique_ptr<FrameTasks> tasksFor(const DesktopOptions& options) {
    if (options.workOffFrame)
        return std::make_unique<PoolTasks>(
            kTaskWorkers, options.tasksAfterFirstFrame ? PoolTasks::Start::Held : PoolTasks::Start::Now);
    return std::make_unique<SliceTasks>();
}

}  // namespace

// Members are declared in the order they depend on each other: what is destroyed last comes first.
struct DesktopServices::Impl {
    explicit Impl(const DesktopOptions& options)
        : dataDir(createdDir(dataDirOf(options))),
          log(dataDir + "/quorane.log"),
          files(dataDir),
          settings(files, log, settingsFile()),
          resources(resourceDirsOf(options), userResourcesDir()),
          culture(userCulture()),
          tasks(tasksFor(options)),
          photos(*tasks, kPhotosAtOnce),
          audio(resources, log),
          http(*tasks),
          notifications(files, resources, clock, log, processes, {}),
          // Answered without waiting: while the notification service is not known yet, as if it answers.
          permissions(log, [this] { return notifications.available(); }),
          push(log),
          system(log, processes,
                 [this](const std::string& title, const std::string& text) { notifications.showNow(title, text); }),
          picker(processes, queue, log),
          fileHandling(queue, pictures, files, log, *tasks),
          android(queue, system, picker, notifications, audio, log) {
        system.setMainQueue(&queue);
        // The settings and Bibles a restore brought in with the data folder, should the app have stopped before
        // it put them in place.
        for (const std::string& did : backup::finishRestore(files, dataDir, settings, userResourcesDir())) log.line(did);
        s.files = &files;
        s.settings = &settings;
        s.log = &log;
        s.resources = &resources;
        s.clock = &clock;
        s.random = &random;
        s.audio = &audio;
        s.http = &http;
        s.notifications = &notifications;
        s.push = &push;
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
        s.tasks = tasks.get();
        s.modules = &modules;
        s.xml = &xml;
        s.archives = &archives;
    }

    std::string dataDir;
    DesktopLog log;
    MainQueue queue;
    LocalClock clock;
    DesktopRandom random;
    PosixFiles files;
    FileSettings settings;
    FileResources resources;
    IcuCulture culture;
    StbPictures pictures;
    PosixFileCopier copier;
    PugiXml xml;
    LibArchives archives;
    LazyModuleRepositories modules{files};
    std::unique_ptr<FrameTasks> tasks;  // after what the jobs use, before whoever starts them
    ThumbnailLoader photos;
    NrbfSerializer serializer;
    ProcessRunner processes;
    SdlAudio audio;
    LazyHttp http;
    DesktopNotifications notifications;
    DesktopPermissions permissions;
    DesktopPush push;
    DesktopSystem system;
    DesktopPicker picker;
    DesktopFileHandling fileHandling;
    DesktopAndroid android;
    platform::Services s;
};

DesktopServices::DesktopServices(const DesktopOptions& options) : impl_(std::make_unique<Impl>(options)) {}
// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
DesktopServices::~DesktopServices() = default;

platform::Services& DesktopServices::services() {
    return impl_->s;
}

void DesktopServices::pump() {
    impl_->queue.drain();
    impl_->tasks->pump();
    impl_->photos.pump();
    impl_->notifications.pump();
}

std::size_t DesktopServices::photosAnswered() const { return impl_->photos.answered(); }

void DesktopServices::firstFrameShown() {
    // The mixer, unless a screen's first sound opened it already.
    impl_->audio.open();
    if (auto* pool = dynamic_cast<PoolTasks*>(impl_->tasks.get())) pool->release();
    impl_->notifications.probe();
    // What saves that a crash or a kill interrupted left behind: a walk of the whole data folder, as a task.
    auto removed = std::make_shared<std::vector<std::string>>();
    impl_->tasks->run([files = &impl_->files, removed] { *removed = files->removeStaleTemporaryFiles(); },
                      [log = &impl_->log, removed] {
                          for (const std::string& stale : *removed)
                              log->line("removed the temporary file of an interrupted save: " + stale);
                      });
}

void DesktopServices::setWake(std::function<void()> wake) {
    impl_->queue.setWake(wake);
    impl_->tasks->setWake(std::move(wake));
}

void DesktopServices::setFocus(bool focused) {
    impl_->android.setFocus(focused);
}

bool DesktopServices::quitRequested() const {
    return impl_->system.quitRequested();
}

InAppPicker& DesktopServices::inAppPicker() {
    return impl_->picker.inApp();
}

}  // namespace quorane::backend
