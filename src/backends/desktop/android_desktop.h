#pragma once
// The Android classes the app calls, played by the desktop:
// - "com.abc.myplugin.Plugin" (static methods): sharing goes to the clipboard with a notification that says
//   so; pictures, dates, times and questions come from the desktop's dialogs and are answered through the
//   receiver "Plugin" ("TakeImageCallback", "PickDateCallback", "PickTimeCallback", "DialogButtonCallback").
// - "com.example.MusicService" (objects): the background music service. It plays the 16-bit PCM bytes
//   handed to it (an "audioData" extra of an "android.content.Intent" that the current activity's
//   "startService" starts, or a byte array given to the object),
//   on a loop, and follows "resumeMusic", "pauseMusic" and "stopSelf"; the window losing focus pauses it and
//   regaining focus resumes it. The bytes carry no format: they play at the format of the clip whose samples
//   the app read last (the clip they were made from), else 44100 Hz stereo.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/desktop/audio_sdl.h"
#include "backends/desktop/notify_desktop.h"
#include "backends/desktop/picker_desktop.h"
#include "backends/desktop/system_desktop.h"
#include "platform/android.h"

namespace quorane::backend {

class DesktopAndroid final : public platform::AndroidInterop {
public:
    DesktopAndroid(MainQueue& queue, DesktopSystem& system, DesktopPicker& picker, DesktopNotifications& notifications,
                   SdlAudio& audio, platform::Log& log);
    ~DesktopAndroid() override;

    Result<void> callStatic(const std::string& className, const std::string& method,
                            const std::vector<platform::JavaArg>& args) override;
    Result<std::unique_ptr<platform::JavaObject>> construct(const std::string& className,
                                                            const std::vector<platform::JavaArg>& args) override;
    Result<std::unique_ptr<platform::JavaObject>> currentActivity() override;
    void setReceiver(const std::string& objectName, Receiver receiver) override;
    void clearReceiver(const std::string& objectName) override;

    // The window gained or lost focus (or was minimised): the music service resumes or pauses.
    void setFocus(bool focused);
    // Delivers an answer to a receiver, as the Android side does (main thread).
    void answer(const std::string& objectName, const std::string& method, const std::string& argument);

    // The music service's state, for tests.
    bool musicPlaying() const;
    bool musicLoaded() const;

    class MusicService;  // the one service instance

private:
    MainQueue& queue_;
    DesktopSystem& system_;
    DesktopPicker& picker_;
    DesktopNotifications& notifications_;
    platform::Log& log_;
    std::map<std::string, Receiver> receivers_;
    std::shared_ptr<MusicService> music_;
};

}  // namespace quorane::backend
