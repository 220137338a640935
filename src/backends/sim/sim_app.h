#pragma once
// A simulated device and the app running on it. The device (data folder, stored settings, clock, network,
// answers to pickers and prompts, what the system was asked) outlives the app, so that a restart runs the
// app again on the same data.
#include <memory>
#include <string>
#include <vector>

#include "backends/common/frame_tasks.h"
#include "backends/common/photo_thumbnails.h"
#include "backends/sim/sim_platform.h"
#include "platform/archives.h"
#include "platform/xml.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/module_repositories.h"
#include "platform/settings.h"
#include "runtime/player.h"

namespace quorane::backend {

class SimFiles;

struct SimOptions {
    std::string dataDir;                     // the app data folder (must exist)
    std::vector<std::string> resourceDirs;   // overlay first, then the built-in folders
    std::vector<std::string> sceneDirs;      // overlay first, then the built-in scenes
    std::string installDir;                  // where the user's resources go; empty: a folder of the device's own
};

class SimDevice {
public:
    explicit SimDevice(SimOptions options);
    ~SimDevice();

    // Launches the app: the first scene opens and its first frame runs.
    Result<void> start(const BehaviourRegistry& registry, const std::string& firstScene);
    void stop();
    bool running() const { return player_ != nullptr; }
    Player* player() const { return player_.get(); }
    platform::Services& services() { return services_; }

    void frame(float dt, std::vector<Touch> touches = {});
    void away(double seconds);

    void setCulture(const std::string& name);
    float frameTime() const { return 1.f / float(fps_); }
    void setFps(int fps) { fps_ = fps > 0 ? fps : 60; }

    SimClock clock;
    SimRandom random;
    SimLog log;
    SimMainQueue queue;
    SimHttp http;
    SimPermissions permissions;
    SimSystem system;
    std::unique_ptr<platform::Files> files;
    SimFiles* simFiles = nullptr;  // the same files, whose disk a script can fill
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<platform::Resources> resources;
    std::unique_ptr<platform::Culture> culture;
    std::unique_ptr<platform::Pictures> pictures;
    std::unique_ptr<platform::Serializer> serializer;
    std::unique_ptr<SimAudio> audio;
    std::unique_ptr<SimNotifications> notifications;
    std::unique_ptr<SimPicker> picker;
    std::unique_ptr<SimAndroid> android;
    std::unique_ptr<SimFileHandling> fileHandling;
    std::unique_ptr<platform::FileCopier> copier;
    std::unique_ptr<platform::XmlParser> xml;
    std::unique_ptr<platform::Archives> archives;
    std::unique_ptr<platform::ModuleRepositories> modules;  // the real repositories the device is told of
    // Tasks run between frames in slices (before and after each frame's step), so that runs repeat exactly;
    // setTaskWorkers() moves them to worker threads, as on a device.
    std::unique_ptr<FrameTasks> tasks;
    // Photos are made by the tasks the frame that asks for them starts, and answered at the next frame.
    std::unique_ptr<ThumbnailLoader> photos;
    void setTaskWorkers(int workers);
    const SimOptions& options() const { return options_; }

private:
    SimOptions options_;
    std::string ownInstallDir_;  // removed with the device
    platform::Services services_;
    int photoMakers_ = 1;  // tasks making photos at once; on the slices they run one after another anyway
    std::unique_ptr<SceneLibrary> scenes_;
    std::unique_ptr<Player> player_;
    int fps_ = 60;
};

}  // namespace quorane::backend
