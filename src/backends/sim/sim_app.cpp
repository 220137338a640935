/*
 * Builds the simulated platform once and runs the app on it, as often as asked. The constructor
 * creates the services and puts raw pointers to them into services_, so code that replaces one
 * must update its pointer there too. start() makes a scene library and a player, stop() discards
 * both along with pending answers and tasks, and frame() moves the clock, the queue, the tasks and
 * the player forward together. Files, settings and clock carry over from one start to the next.
 */
#include "backends/sim/sim_app.h"

#include "backends/common/file_copier.h"
#include "backends/common/file_resources.h"
#include "backends/common/icu_culture.h"
#include "backends/common/memory_settings.h"
#include "backends/common/lazy_module_repositories.h"
#include "backends/common/pool_tasks.h"
#include "backends/sim/sim_files.h"
#include "backends/sim/sim_settings.h"
#include "backends/common/lib_archives.h"
#include "backends/common/pugi_xml.h"
#include "backends/common/slice_tasks.h"
#include "backends/common/stb_pictures.h"
#include "core/backup.h"
#include "core/data_in_use.h"
#include "core/records/nrbf_serializer.h"

namespace quorane::backend {

SimDevice::SimDevice(SimOptions options) : options_(std::move(options)) {
    auto posixFiles = std::make_unique<SimFiles>(options_.dataDir);
    for (const std::string& stale : posixFiles->removeStaleTemporaryFiles())
        log.line("removed the temporary file of an interrupted save: " + stale);
    // Taken before the move below, which leaves posixFiles empty; files owns the object.
    simFiles = posixFiles.get();
    files = std::move(posixFiles);
    settings = std::make_unique<SimSettings>(*simFiles);
    // If no folder can be made, both paths stay empty, and nothing is added to the resource
    // folders or removed at the end.
    if (options_.installDir.empty()) {
        // Resources installed on this device (a Bible) live as long as it does.
        if (auto made = files->makeTempFolder("quorane-sim-resources")) ownInstallDir_ = options_.installDir = *made;
    }
    if (!options_.installDir.empty()) options_.resourceDirs.insert(options_.resourceDirs.begin(), options_.installDir);
    resources = std::make_unique<FileResources>(options_.resourceDirs, options_.installDir);
    // Needs files and settings, and runs before any player can read the data.
    for (const std::string& did : backup::finishRestore(*files, files->dataPath(), *settings, options_.installDir))
        log.line(did);
    culture = std::make_unique<IcuCulture>("pt-BR");
    pictures = std::make_unique<StbPictures>();
    serializer = std::make_unique<NrbfSerializer>();
    // Looks up player_ at each call, so the time follows a restart and is 0 between runs.
    audio = std::make_unique<SimAudio>(*resources, [this] { return player_ ? player_->time() : 0.0; });
    notifications = std::make_unique<SimNotifications>(clock);
    picker = std::make_unique<SimPicker>(queue);
    android = std::make_unique<SimAndroid>(queue, system, *picker, *audio);
    fileHandling = std::make_unique<SimFileHandling>(queue, *pictures, *files);
    copier = std::make_unique<PosixFileCopier>();
    xml = std::make_unique<PugiXml>();
    archives = std::make_unique<LibArchives>();
    modules = std::make_unique<LazyModuleRepositories>(*files);
    tasks = std::make_unique<SliceTasks>();
    photos = std::make_unique<ThumbnailLoader>(*tasks, photoMakers_);

    services_.files = files.get();
    services_.settings = settings.get();
    services_.log = &log;
    services_.resources = resources.get();
    services_.clock = &clock;
    services_.random = &random;
    services_.audio = audio.get();
    services_.http = &http;
    services_.notifications = notifications.get();
    services_.push = &system;
    services_.permissions = &permissions;
    services_.android = android.get();
    services_.filePicker = picker.get();
    services_.fileHandling = fileHandling.get();
    services_.fileCopier = copier.get();
    services_.system = &system;
    services_.culture = culture.get();
    services_.pictures = pictures.get();
    services_.photos = photos.get();
    services_.serializer = serializer.get();
    services_.tasks = tasks.get();
    services_.modules = modules.get();
    services_.xml = xml.get();
    services_.archives = archives.get();
}

SimDevice::~SimDevice() {
    stop();
    // stop() has just made a new loader that refers to *tasks, so it goes before the tasks do.
    photos.reset();
    tasks.reset();
    if (!ownInstallDir_.empty()) (void)files->removeTree(ownInstallDir_);
}

Result<void> SimDevice::start(const BehaviourRegistry& registry, const std::string& firstScene) {
    stop();
    // One copy of the app per data folder: a second one opens nothing and changes nothing.
    auto held = files->holdDataFolder();
    // Three outcomes: an error is logged and the launch goes on, false means another copy holds
    // the folder and ends the start, true continues.
    if (!held) log.line("the data folder cannot be held for this copy of the app: " + held.error());
    else if (!*held) return Error{kDataInUse};
    scenes_ = std::make_unique<SceneLibrary>(options_.sceneDirs);
    player_ = std::make_unique<Player>(services_, registry, *scenes_);
    auto launched = player_->launch(firstScene);
    if (!launched) return launched;
    frame(frameTime());
    return {};
}

void SimDevice::stop() {
    // The player was built on *scenes_, so it goes first.
    player_.reset();
    scenes_.reset();
    // Drops callbacks that may refer to the old player. Assigning keeps the same queue object, to
    // which the picker and others hold references.
    queue = SimMainQueue();
    // What the stopped app left running is asked to stop and run to its end; nobody takes its answer. The
    // next start gets a photo loader of its own.
    photos.reset();
    tasks->dropAll();
    photos = std::make_unique<ThumbnailLoader>(*tasks, photoMakers_);
    services_.photos = photos.get();
}

void SimDevice::setTaskWorkers(int workers) {
    // The loader refers to the old tasks, so it must be gone before they are replaced.
    photos.reset();
    tasks = std::make_unique<PoolTasks>(workers);
    photoMakers_ = workers;
    photos = std::make_unique<ThumbnailLoader>(*tasks, photoMakers_);
    services_.tasks = tasks.get();
    services_.photos = photos.get();
}

void SimDevice::frame(float dt, std::vector<Touch> touches) {
    if (!player_) return;
    clock.advance(dt);
    // Runs after the clock moves, so callbacks see this frame's time. A callback posted while
    // draining waits for the next frame.
    queue.drain();
    tasks->pump();
    photos->pump();
    player_->frame(dt, std::move(touches));
    // The tasks this frame's step started get their first slice before the next frame.
    tasks->pump();
}

// The cast requires culture to still hold the IcuCulture made by the constructor.
void SimDevice::setCulture(const std::string& name) { static_cast<IcuCulture&>(*culture).setName(name); }

void SimDevice::away(double seconds) {
    if (player_) player_->setApplicationPaused(true);
    // Advances between pause and resume, with no frame run: after away(3600) the app resumes an
    // hour later. Unlike in frame(), the clock moves even without a player.
    clock.advance(seconds);
    if (player_) player_->setApplicationPaused(false);
}

}  // namespace quorane::backend
