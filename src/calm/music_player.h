#pragma once
// The background music service's component: hands one sound to the Android service
// "com.example.MusicService" as 16-bit PCM bytes when its screen opens (the samples are read and converted
// as a task, since a whole track takes a while), and tells the service to pause when
// the app goes to the background and to resume when it returns. The screen that carries it (the swipe
// cards) names the sound in its set-up.
#include <memory>
#include <string>
#include <vector>

#include "platform/android.h"
#include "platform/audio.h"
#include "platform/tasks.h"
#include "runtime/scenes.h"

namespace quorane {

class MusicPlayer final : public Behaviour {
    QUORANE_BEHAVIOUR(MusicPlayer)
public:
    static constexpr const char* SERVICE_CLASS = "com.example.MusicService";

    std::string musica;  // the built-in sound handed over (a resource name)

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

    void StartService(const std::string& audioClip);
    void StopService();

    // Every sample as a 16-bit signed integer, low byte first: v × 32767 rounded toward zero, with v first
    // kept within -1..1 (a louder sample would otherwise wrap round into a click of the opposite sign).
    static platform::Bytes toPcm16(const std::vector<float>& samples);

private:
    void callService(const std::string& method);
    void handOver(platform::Bytes bytes);
    std::unique_ptr<platform::JavaObject> musicService;
    platform::ClipHandle sound_;               // the sound being handed over
    platform::Task<platform::Bytes> reading_;  // the sound's samples made into bytes, away from the frame
    bool background_ = false;                  // the app is in the background
};

}  // namespace quorane
