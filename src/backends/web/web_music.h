#pragma once
// The background music service a screen starts through the Android bridge ("com.example.MusicService",
// given the samples of a clip through an intent's "audioData" extra), served in the page by a looping
// player. The samples the app read from the page's audio are those of a clip the browser may still be
// decoding, so the service plays that clip itself (the last one whose samples were read), which starts as
// soon as it is decoded.
#include <memory>
#include <string>
#include <vector>

#include "backends/web/web_audio.h"
#include "platform/android.h"
#include "platform/log.h"

namespace quorane::backend {

class PageMusic {
public:
    PageMusic(WebAudio& audio, platform::Log& log);
    ~PageMusic();
    PageMusic(const PageMusic&) = delete;
    PageMusic& operator=(const PageMusic&) = delete;

    // Whether the class is one the service answers for (the intent and the service).
    static bool serves(const std::string& className);
    Result<std::unique_ptr<platform::JavaObject>> construct(const std::string& className);
    // The activity the service is started through.
    std::unique_ptr<platform::JavaObject> activity();

    class State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace quorane::backend
