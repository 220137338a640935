/*
 * Plays background music for the bridge's service through one looping player, made on the first
 * setAudio and dropped by stop. The app must read a clip's samples through WebAudio first and
 * still hold that clip when setAudio runs, as only a weak reference leads to it. The intent and
 * service objects built here share one state.
 */
#include "backends/web/web_music.h"

#include "backends/common/music_bridge.h"

namespace quorane::backend {

class PageMusic::State final : public MusicBridgeService {
public:
    State(WebAudio& audio, platform::Log& log) : audio_(audio), log_(log) {}

    // The samples handed over are those of the clip read last: the service plays that clip.
    void setAudio(const platform::Bytes&) override {
        platform::ClipHandle clip = audio_.lastSampled();
        if (!clip) {
            log_.line("music service: no sound was handed over");
            return;
        }
        if (!player_) {
            player_ = audio_.createPlayer("MusicService");
            player_->setLoop(true);
        }
        player_->setClip(std::move(clip));
        // A pause belonged to the clip before, so the next resume must call play, not unPause.
        paused_ = false;
    }
    void resume() override {
        if (!player_ || !player_->clip() || player_->isPlaying()) return;
        if (paused_)
            player_->unPause();
        else
            player_->play();
        paused_ = false;
    }
    void pause() override {
        if (!player_ || !player_->isPlaying()) return;
        player_->pause();
        paused_ = true;
    }
    void stop() override {
        if (player_) player_->stop();
        // With the player gone, resume and pause do nothing until setAudio makes a new one.
        player_.reset();
        paused_ = false;
    }

private:
    WebAudio& audio_;
    platform::Log& log_;
    std::unique_ptr<platform::AudioPlayer> player_;
    bool paused_ = false;
};

PageMusic::PageMusic(WebAudio& audio, platform::Log& log) : state_(std::make_shared<State>(audio, log)) {}

// The objects given out by construct may still share the state, so the sound is stopped explicitly
// here.
PageMusic::~PageMusic() { state_->stop(); }

bool PageMusic::serves(const std::string& className) {
    return className == kMusicServiceClass || className == kIntentClass;
}

Result<std::unique_ptr<platform::JavaObject>> PageMusic::construct(const std::string& className) {
    if (className == kIntentClass) return musicIntent(state_);
    if (className == kMusicServiceClass) return musicService(state_);
    return Error{"java.lang.ClassNotFoundException: " + className};
}

std::unique_ptr<platform::JavaObject> PageMusic::activity() { return musicActivity(); }

}  // namespace quorane::backend
