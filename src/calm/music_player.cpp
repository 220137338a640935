#include "calm/music_player.h"

#include <cmath>
#include <optional>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane {

void MusicPlayer::describe(Reflect& r) {
    r.field("musica", musica);
    // Without a clip, the one the set-up handed over.
    r.op("StartService",
         [](MusicPlayer& m, std::optional<std::string> clip) { m.StartService(clip ? *clip : m.musica); });
    r.op("StopService", &MusicPlayer::StopService);
}

void MusicPlayer::showState(StateView& s) {
    s.value("connected", [this] { return nlohmann::json(musicService != nullptr); });
}

void MusicPlayer::start() {
    StartService(musica);
}

void MusicPlayer::onApplicationPause(bool paused) {
    background_ = paused;
    callService(paused ? "pauseMusic" : "resumeMusic");
}

// The service plays for the screen that carries it: leaving the screen stops it, or it would go on over
// every other screen's sounds with no control left to stop it.
void MusicPlayer::onDestroy() {
    StopService();
}

platform::Bytes MusicPlayer::toPcm16(const std::vector<float>& samples) {
    platform::Bytes out;
    out.reserve(samples.size() * 2);
    for (float v : samples) {
        if (std::isnan(v)) v = 0;
        v = std::fmax(-1.f, std::fmin(1.f, v));
        const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::trunc(double(v) * 32767.0)));
        out.push_back(static_cast<std::uint8_t>(s & 0xFF));
        out.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return out;
}

void MusicPlayer::StartService(const std::string& audioClip) {
    auto& s = services();
    platform::ClipHandle clip = s.audio->builtinClip(audioClip);
    if (!clip) {
        s.log->line("MusicPlayer: no sound " + audioClip);
        return;
    }
    // 1. The samples as bytes: a whole track is read and converted away from the frame. The clip stays held
    // here until the service has it.
    sound_ = clip;
    platform::Audio* audio = s.audio;
    auto read = [audio, clip](platform::TaskProgress&) -> Result<platform::Bytes> {
        return toPcm16(audio->samples(clip));
    };
    if (!s.tasks) {
        platform::TaskProgress progress;
        return handOver(*read(progress));
    }
    reading_.start(*s.tasks, std::move(read), [this](Result<platform::Bytes> bytes) {
        if (bytes) handOver(std::move(*bytes));
    });
}

void MusicPlayer::handOver(platform::Bytes bytes) {
    auto& s = services();
    auto& android = *s.android;
    auto fail = [&](const std::string& step, const std::string& error) {
        s.log->line("MusicPlayer: " + step + ": " + error);
    };
    // 2. The activity, an intent for the service with the bytes, the service started through it.
    auto activity = android.currentActivity();
    if (!activity) return fail("current activity", activity.error());
    auto intent = android.construct("android.content.Intent", {activity->get(), std::string(SERVICE_CLASS)});
    if (!intent) return fail("intent", intent.error());
    if (auto r = (*intent)->call("putExtra", {std::string("audioData"), std::move(bytes)}); !r)
        fail("putExtra", r.error());
    if (auto r = (*activity)->call("startService", {intent->get()}); !r) fail("startService", r.error());
    // 3. The object that pause, resume and stop are called on; it plays unless the app is in the background.
    auto service = android.construct(SERVICE_CLASS, {});
    if (!service) return fail("service", service.error());
    musicService = std::move(*service);
    if (!background_) callService("resumeMusic");
}

void MusicPlayer::StopService() {
    reading_.abandon();
    sound_.reset();
    callService("stopSelf");
    musicService.reset();
}

void MusicPlayer::callService(const std::string& method) {
    if (!musicService) return;
    if (auto r = musicService->call(method, {}); !r) services().log->line("MusicPlayer: " + method + ": " + r.error());
}

}  // namespace quorane
