/*
 * Stands in for the app's Java calls on a desktop. Static calls are matched by method name and
 * handed to the clipboard, the notifications or the picker; a picker's result comes back later
 * through answer(), which looks up the receiver registered under a name. Constructed objects and
 * the current activity all work on one shared music service, so they control the same sound. That
 * service needs setAudio() before resume() has anything to play, and window focus changes pause
 * and resume it through the same methods.
 */
#include "backends/desktop/android_desktop.h"

#include "backends/common/music_bridge.h"

namespace quorane::backend {
namespace {

constexpr const char* kPluginClass = "com.abc.myplugin.Plugin";
constexpr const char* kReceiver = "Plugin";

}  // namespace

// Holds at most one looping player. Loading a sound does not start it; resume() does.
class DesktopAndroid::MusicService final : public MusicBridgeService {
public:
    MusicService(SdlAudio& audio, platform::Log& log) : audio_(audio), log_(log) {}

    void setAudio(const platform::Bytes& bytes) override {
        // The bytes carry no format, so the one read here decides their speed and length: 176400
        // bytes last 1 second at 44100 Hz stereo (4 bytes a frame), but 4 seconds at 22050 Hz
        // mono.
        auto [frequency, channels] = audio_.lastSamplesFormat();
        auto clip = audio_.clipFromPcm16(bytes, frequency, channels, "MusicService");
        if (!clip) {
            // A refused sound leaves the earlier clip and its pause state as they were.
            log_.line("music service: cannot play the sound it was given: " + clip.error());
            return;
        }
        if (!player_) {
            player_ = audio_.createPlayer("MusicService");
            // Set before any play(), because the player reads its loop flag when it starts.
            player_->setLoop(true);
        }
        player_->setClip(*clip);
        // A new clip starts from its beginning, so a pause of the old one must not turn the next
        // resume() into unPause().
        paused_ = false;
        focusPaused_ = false;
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
        // Dropping the player gives its mixer channel back; resume() then does nothing until
        // setAudio() makes another.
        player_.reset();
        paused_ = false;
        focusPaused_ = false;
    }
    void setFocus(bool focused) {
        if (!focused) {
            if (player_ && player_->isPlaying()) {
                pause();
                // Set only when the focus loss itself stopped the music, so a sound already paused
                // stays paused when focus returns. A repeated loss finds nothing playing and keeps
                // the flag.
                focusPaused_ = true;
            }
        } else if (focusPaused_) {
            focusPaused_ = false;
            resume();
        }
    }
    bool playing() const { return player_ && player_->isPlaying(); }
    bool loaded() const { return player_ && player_->clip(); }

private:
    SdlAudio& audio_;
    platform::Log& log_;
    std::unique_ptr<platform::AudioPlayer> player_;
    bool paused_ = false;
    // True from a pause made by setFocus(false) until focus returns, a new sound is loaded or the
    // service stops.
    bool focusPaused_ = false;
};

DesktopAndroid::DesktopAndroid(MainQueue& queue, DesktopSystem& system, DesktopPicker& picker,
                               DesktopNotifications& notifications, SdlAudio& audio, platform::Log& log)
    : queue_(queue),
      system_(system),
      picker_(picker),
      notifications_(notifications),
      log_(log),
      music_(std::make_shared<MusicService>(audio, log)) {}

DesktopAndroid::~DesktopAndroid() {
    // The service is shared, so it is stopped explicitly rather than left to the last owner's
    // release.
    music_->stop();
}

void DesktopAndroid::setReceiver(const std::string& objectName, Receiver receiver) {
    receivers_[objectName] = std::move(receiver);
}

void DesktopAndroid::clearReceiver(const std::string& objectName) {
    receivers_.erase(objectName);
}

void DesktopAndroid::answer(const std::string& objectName, const std::string& method, const std::string& argument) {
    auto it = receivers_.find(objectName);
    // An empty function counts as no receiver, since calling it would throw.
    if (it == receivers_.end() || !it->second) {
        log_.line("no receiver " + objectName + " for " + method);
        return;
    }
    Receiver receiver = it->second;  // the receiver may replace or clear itself while it runs
    receiver(method, argument);
}

Result<void> DesktopAndroid::callStatic(const std::string& className, const std::string& method,
                                        const std::vector<platform::JavaArg>& args) {
    if (className != kPluginClass) return Error{"java.lang.ClassNotFoundException: " + className};
    auto str = [&](std::size_t i) { return stringArg(args, i); };
    // Builds the picker's completion: it keeps its own copy of the callback name, and an empty
    // optional sends no answer.
    auto answerWith = [this](std::string callback) {
        return [this, callback = std::move(callback)](std::optional<std::string> value) {
            if (value) answer(kReceiver, callback, *value);
        };
    };
    if (method == "shareText") {
        system_.shareText(str(0), str(1));
    } else if (method == "takeImage") {
        picker_.pickPicture(str(0), answerWith("TakeImageCallback"));
    } else if (method == "showToast") {
        notifications_.showNow(str(0), "");
    } else if (method == "setDialog") {
        picker_.askQuestion(str(0), str(1), str(2), str(3), answerWith("DialogButtonCallback"));
    } else if (method == "pickDate") {
        picker_.pickDate(answerWith("PickDateCallback"));
    } else if (method == "pickTime") {
        picker_.pickTime(answerWith("PickTimeCallback"));
    } else if (method == "shareLink") {
        if (!system_.copyToClipboard(str(1))) log_.line("no clipboard: the shared link was not copied");
        notifications_.showNow("Link copiado", str(0));
    } else if (method == "shareImage") {
        if (!system_.copyToClipboard(str(1))) log_.line("no clipboard: the shared picture was not copied");
        notifications_.showNow("Caminho da imagem copiado", str(0));
    } else if (method == "shareMultiple") {
        // "a" and "b" give two lines; if either is empty the other goes alone, without a stray
        // line break.
        const std::string text = str(1).empty() ? str(2) : str(2).empty() ? str(1) : str(1) + "\n" + str(2);
        if (!system_.copyToClipboard(text)) log_.line("no clipboard: the shared text was not copied");
        notifications_.showNow("Texto copiado", str(0));
    } else {
        return Error{"java.lang.NoSuchMethodError: " + method};
    }
    // Success means the method was recognised; a clipboard failure is only logged.
    return {};
}

Result<std::unique_ptr<platform::JavaObject>> DesktopAndroid::construct(const std::string& className,
                                                                        const std::vector<platform::JavaArg>& args) {
    if (className == kMusicServiceClass) {
        // Without a byte array the service keeps whatever it already holds.
        if (const platform::Bytes* bytes = bytesArg(args)) music_->setAudio(*bytes);
        return musicService(music_);
    }
    if (className == kIntentClass) return musicIntent(music_);
    return Error{"java.lang.ClassNotFoundException: " + className};
}

Result<std::unique_ptr<platform::JavaObject>> DesktopAndroid::currentActivity() {
    return musicActivity();
}

void DesktopAndroid::setFocus(bool focused) {
    music_->setFocus(focused);
}

bool DesktopAndroid::musicPlaying() const {
    return music_->playing();
}
bool DesktopAndroid::musicLoaded() const {
    return music_->loaded();
}

}  // namespace quorane::backend
