/*
 * Passes Java method calls, made by name, to a MusicBridgeService. The intent and the service
 * object share that service through a shared_ptr, so samples given to either reach the same
 * player. The activity holds no player and only checks that startService is given an intent. A
 * method name that an object does not know comes back as an Error worded like the Java exception.
 */
#include "backends/common/music_bridge.h"

namespace quorane::backend {

// A missing index and an argument of another type both give an empty string, which a caller cannot
// tell from an empty argument.
std::string stringArg(const std::vector<platform::JavaArg>& args, std::size_t i) {
    return i < args.size() && std::holds_alternative<std::string>(args[i]) ? std::get<std::string>(args[i])
                                                                           : std::string();
}

// The pointer leads into `args`, so it is valid only while that vector lives unchanged.
const platform::Bytes* bytesArg(const std::vector<platform::JavaArg>& args) {
    for (const auto& a : args)
        if (auto* b = std::get_if<platform::Bytes>(&a)) return b;
    return nullptr;
}

namespace {

class IntentObject final : public platform::JavaObject {
public:
    explicit IntentObject(std::shared_ptr<MusicBridgeService> music) : music_(std::move(music)) {}
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        if (method == "putExtra") {
            // Other extras, and an "audioData" without a byte array, are accepted and ignored.
            // Playback is not resumed here.
            if (stringArg(args, 0) == "audioData")
                if (const platform::Bytes* bytes = bytesArg(args)) music_->setAudio(*bytes);
            return {};
        }
        // These succeed without effect, because the intent was tied to its service when it was
        // constructed.
        if (method == "setClassName" || method == "setClass" || method == "setAction" || method == "startService")
            return {};
        return Error{"java.lang.NoSuchMethodError: " + method};
    }
    std::string className() const override { return kIntentClass; }

private:
    std::shared_ptr<MusicBridgeService> music_;
};

class ActivityObject final : public platform::JavaObject {
public:
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        if (method != "startService") return Error{"java.lang.NoSuchMethodError: " + method};
        // The object pointer is tested for null before className() is called on it, and arguments
        // of other kinds are skipped.
        for (const auto& a : args)
            if (auto* o = std::get_if<platform::JavaObject*>(&a); o && *o && (*o)->className() == kIntentClass)
                return {};
        return Error{"java.lang.IllegalArgumentException: startService needs an intent"};
    }
    std::string className() const override { return "android.app.Activity"; }
};

class MusicServiceObject final : public platform::JavaObject {
public:
    explicit MusicServiceObject(std::shared_ptr<MusicBridgeService> music) : music_(std::move(music)) {}
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        if (method == "resumeMusic") {
            music_->resume();
        } else if (method == "pauseMusic") {
            music_->pause();
        } else if (method == "stopSelf") {
            music_->stop();
        } else if (method == "putExtra" || method == "setAudioData" || method == "play") {
            const platform::Bytes* bytes = bytesArg(args);
            if (!bytes) return Error{"java.lang.IllegalArgumentException: " + method + " needs a byte array"};
            music_->setAudio(*bytes);
            // The samples are handed over first, so that the resume applies to the new clip.
            if (method == "play") music_->resume();
        } else {
            return Error{"java.lang.NoSuchMethodError: " + method};
        }
        return {};
    }
    std::string className() const override { return kMusicServiceClass; }

private:
    std::shared_ptr<MusicBridgeService> music_;
};

}  // namespace

std::unique_ptr<platform::JavaObject> musicIntent(std::shared_ptr<MusicBridgeService> music) {
    return std::make_unique<IntentObject>(std::move(music));
}

std::unique_ptr<platform::JavaObject> musicService(std::shared_ptr<MusicBridgeService> music) {
    return std::make_unique<MusicServiceObject>(std::move(music));
}

std::unique_ptr<platform::JavaObject> musicActivity() { return std::make_unique<ActivityObject>(); }

}  // namespace quorane::backend
