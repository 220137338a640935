#pragma once
// The background music service a screen starts through the Android bridge: "com.example.MusicService",
// given the samples of a clip through an intent's "audioData" extra (or through the service's own calls),
// then resumed, paused and stopped. The bridge's objects are the same on every device without that
// service; each backend plays the sound its own way behind `MusicBridgeService`.
#include <memory>
#include <string>
#include <vector>

#include "platform/android.h"

namespace quorane::backend {

inline constexpr const char* kMusicServiceClass = "com.example.MusicService";
inline constexpr const char* kIntentClass = "android.content.Intent";

class MusicBridgeService {
public:
    virtual ~MusicBridgeService() = default;
    // The service was handed the samples of a clip (16-bit PCM, as the app read them).
    virtual void setAudio(const platform::Bytes& samples) = 0;
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
};

// The intent aimed at the service: its "audioData" extra reaches the service at once.
std::unique_ptr<platform::JavaObject> musicIntent(std::shared_ptr<MusicBridgeService> music);
// The service itself: "resumeMusic", "pauseMusic", "stopSelf", and the samples by "putExtra",
// "setAudioData" or "play" (which also starts it).
std::unique_ptr<platform::JavaObject> musicService(std::shared_ptr<MusicBridgeService> music);
// The app's activity: starting the service through it needs nothing more, the intent's extra has already
// reached the service.
std::unique_ptr<platform::JavaObject> musicActivity();

// The first string argument at `i`, or empty; the first byte array among the arguments, or null.
std::string stringArg(const std::vector<platform::JavaArg>& args, std::size_t i);
const platform::Bytes* bytesArg(const std::vector<platform::JavaArg>& args);

}  // namespace quorane::backend
