#include "backends/web/web_music.h"

namespace quorane::backend {
namespace {

constexpr const char* kMusicClass = "com.example.MusicService";
constexpr const char* kIntentClass = "android.content.Intent";

std::string stringArg(const std::vector<platform::JavaArg>& args, std::size_t i) {
    return i < args.size() && std::holds_alternative<std::string>(args[i]) ? std::get<std::string>(args[i])
                                                                           : std::string();
}

bool hasBytes(const std::vector<platform::JavaArg>& args) {
    for (const auto& a : args)
        if (std::holds_alternative<platform::Bytes>(a)) return true;
    return false;
}

}  // namespace

class PageMusic::State {
public:
    State(WebAudio& audio, platform::Log& log) : audio_(audio), log_(log) {}

    // The service was handed the samples of the clip read last.
    void setAudio() {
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
        paused_ = false;
    }
    void resume() {
        if (!player_ || !player_->clip() || player_->isPlaying()) return;
        if (paused_)
            player_->unPause();
        else
            player_->play();
        paused_ = false;
    }
    void pause() {
        if (!player_ || !player_->isPlaying()) return;
        player_->pause();
        paused_ = true;
    }
    void stop() {
        if (player_) player_->stop();
        player_.reset();
        paused_ = false;
    }

private:
    WebAudio& audio_;
    platform::Log& log_;
    std::unique_ptr<platform::AudioPlayer> player_;
    bool paused_ = false;
};

namespace {

using State = PageMusic::State;

// The intent aimed at the service: its "audioData" extra reaches the service at once.
class IntentObject final : public platform::JavaObject {
public:
    explicit IntentObject(std::shared_ptr<State> music) : music_(std::move(music)) {}
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        if (method == "putExtra") {
            if (stringArg(args, 0) == "audioData" && hasBytes(args)) music_->setAudio();
            return {};
        }
        if (method == "setClassName" || method == "setClass" || method == "setAction" || method == "startService")
            return {};
        return Error{"java.lang.NoSuchMethodError: " + method};
    }
    std::string className() const override { return kIntentClass; }

private:
    std::shared_ptr<State> music_;
};

// The page's activity: starting the service through it needs nothing more, the intent's extra has already
// reached the service.
class ActivityObject final : public platform::JavaObject {
public:
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        if (method != "startService") return Error{"java.lang.NoSuchMethodError: " + method};
        for (const auto& a : args)
            if (auto* o = std::get_if<platform::JavaObject*>(&a); o && *o && (*o)->className() == kIntentClass)
                return {};
        return Error{"java.lang.IllegalArgumentException: startService needs an intent"};
    }
    std::string className() const override { return "android.app.Activity"; }
};

class MusicServiceObject final : public platform::JavaObject {
public:
    explicit MusicServiceObject(std::shared_ptr<State> music) : music_(std::move(music)) {}
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        if (method == "resumeMusic") {
            music_->resume();
        } else if (method == "pauseMusic") {
            music_->pause();
        } else if (method == "stopSelf") {
            music_->stop();
        } else if (method == "putExtra" || method == "setAudioData" || method == "play") {
            if (!hasBytes(args)) return Error{"java.lang.IllegalArgumentException: " + method + " needs a byte array"};
            music_->setAudio();
            if (method == "play") music_->resume();
        } else {
            return Error{"java.lang.NoSuchMethodError: " + method};
        }
        return {};
    }
    std::string className() const override { return kMusicClass; }

private:
    std::shared_ptr<State> music_;
};

}  // namespace

PageMusic::PageMusic(WebAudio& audio, platform::Log& log) : state_(std::make_shared<State>(audio, log)) {}

PageMusic::~PageMusic() { state_->stop(); }

bool PageMusic::serves(const std::string& className) {
    return className == kMusicClass || className == kIntentClass;
}

Result<std::unique_ptr<platform::JavaObject>> PageMusic::construct(const std::string& className) {
    if (className == kIntentClass) return std::unique_ptr<platform::JavaObject>(std::make_unique<IntentObject>(state_));
    if (className == kMusicClass)
        return std::unique_ptr<platform::JavaObject>(std::make_unique<MusicServiceObject>(state_));
    return Error{"java.lang.ClassNotFoundException: " + className};
}

std::unique_ptr<platform::JavaObject> PageMusic::activity() { return std::make_unique<ActivityObject>(); }

}  // namespace quorane::backend
