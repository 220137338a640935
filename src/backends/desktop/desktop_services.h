#pragma once
// The platform services of the Linux desktop: files, settings, resources, culture, pictures, audio (SDL2_mixer),
// HTTP (libcurl), notifications (libnotify), file picker (zenity), system, and the emulated Android classes.
// Built once by the windowed app (or by screenshot mode); pump() runs on the main thread once per frame.
#include <functional>
#include <memory>

#include "backends/desktop/desktop.h"
#include "platform/services.h"

namespace quorane::backend {

class InAppPicker;

class DesktopServices {
public:
    explicit DesktopServices(const DesktopOptions& options);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    platform::Services& services();

    // Once per frame, on the main thread: delivers answers that arrived from worker threads (picker, bridge
    // and picture-save callbacks) and shows notifications whose fire time has come.
    void pump();
    // The window showed its first frame: what start-up deferred begins (the task workers, the mixer, the
    // look for the notification service and the user timers, which spawns a process and talks to the
    // session bus).
    void firstFrameShown();
    // Called from any thread when an answer comes for pump() (a task's, a worker's, a child process's), so
    // that the window, asleep while nothing moves, wakes for it at once. Set before the app starts.
    void setWake(std::function<void()> wake);

    // Photos the photo loader has handed to the app so far (the frame statistics report them).
    std::size_t photosAnswered() const;

    // Window focus gained/lost (or minimised): background music pauses and resumes.
    void setFocus(bool focused);

    // True once the app asked to quit (System::quit).
    bool quitRequested() const;

    // The file chooser the window draws over the app when the desktop has none (see DesktopPicker).
    InAppPicker& inAppPicker();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorane::backend
