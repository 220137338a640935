/*
 * Bridges the platform's audio interface to the page's JavaScript, where clips and players are
 * known by integer ids. A clip's shared data owns its id, so dropping the last handle releases the
 * sound in the page. A built-in clip comes back at once, while a file yields a load object that
 * polls the page whenever it is queried, until it settles. Players forward their calls by id, and
 * reading samples also records the clip for the music service.
 */
#include "backends/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

namespace quorane::backend {
namespace {

// A file larger than this is not played (as on the desktop).
constexpr double kMaxFileBytes = 256.0 * 1024 * 1024;
// A built-in clip up to this long stays decoded once asked for.
constexpr double kKeptSeconds = 20;

EM_JS(int, quoraneAudioCreatePlayer, (const char* name), {
    return Module.quoraneAudio.createPlayer(UTF8ToString(name));
});
EM_JS(void, quoraneAudioDestroyPlayer, (int player), { Module.quoraneAudio.destroyPlayer(player); });
EM_JS(void, quoraneAudioSetClip, (int player, int clip), { Module.quoraneAudio.setClip(player, clip); });
EM_JS(void, quoraneAudioPlay, (int player), { Module.quoraneAudio.play(player); });
EM_JS(void, quoraneAudioPause, (int player), { Module.quoraneAudio.pause(player); });
EM_JS(void, quoraneAudioUnPause, (int player), { Module.quoraneAudio.unPause(player); });
EM_JS(void, quoraneAudioStop, (int player), { Module.quoraneAudio.stop(player); });
EM_JS(void, quoraneAudioSetVolume, (int player, float volume), { Module.quoraneAudio.setVolume(player, volume); });
EM_JS(void, quoraneAudioSetMute, (int player, int mute), { Module.quoraneAudio.setMute(player, mute !== 0); });
EM_JS(void, quoraneAudioSetLoop, (int player, int loop), { Module.quoraneAudio.setLoop(player, loop !== 0); });
EM_JS(int, quoraneAudioIsPlaying, (int player), { return Module.quoraneAudio.isPlaying(player) ? 1 : 0; });
EM_JS(int, quoraneAudioBuiltin, (const char* name), { return Module.quoraneAudio.builtin(UTF8ToString(name)); });
EM_JS(int, quoraneAudioLoadFile, (const char* path, double maxBytes), {
    return Module.quoraneAudio.loadFile(UTF8ToString(path), maxBytes);
});
EM_JS(int, quoraneAudioClipState, (int clip), { return Module.quoraneAudio.clipState(clip); });
// Length (seconds), channels and rate of a clip, into out[0..2].
EM_JS(void, quoraneAudioClipInfo, (int clip, double* out), {
    const c = Module.quoraneAudio.clip(clip);
    HEAPF64[out >> 3] = c ? c.length : 0;
    HEAPF64[(out >> 3) + 1] = c ? c.channels : 0;
    HEAPF64[(out >> 3) + 2] = c ? c.frequency : 0;
});
// Why a clip cannot be played, allocated for the caller to free.
EM_JS(char*, quoraneAudioClipError, (int clip), {
    const c = Module.quoraneAudio.clip(clip);
    return allocateUTF8(c ? c.error : 'no such sound');
});
EM_JS(void, quoraneAudioRelease, (int clip), { Module.quoraneAudio.release(clip); });
EM_JS(int, quoraneAudioSampleCount, (int clip), { return Module.quoraneAudio.sampleCount(clip); });
EM_JS(int, quoraneAudioSamples, (int clip, float* out, int count), {
    return Module.quoraneAudio.samples(clip, out, count);
});

// What a clip's `data` holds: its id in the page, forgotten there with the last handle.
struct PageClip {
    // Zero stands for no clip: idOf gives it for an empty handle, and builtinClip takes it from
    // the page as a name without a sound.
    int id = 0;
};

int idOf(const platform::ClipHandle& clip) {
    return clip && clip->data ? static_cast<const PageClip*>(clip->data.get())->id : 0;
}

// Takes over the id: the caller must not release it as well, because the deleter on the data does
// so. A clip the page does not know gets zero length, channels and rate.
platform::ClipHandle clipOf(int id, const std::string& name) {
    double info[3] = {0, 0, 0};
    quoraneAudioClipInfo(id, info);
    auto clip = std::make_shared<platform::Clip>();
    clip->name = name;
    clip->length = info[0];
    clip->channels = int(info[1]);
    clip->frequency = int(info[2]);
    clip->data = std::shared_ptr<void>(new PageClip{id}, [](void* p) {
        auto* page = static_cast<PageClip*>(p);
        quoraneAudioRelease(page->id);
        delete page;
    });
    return clip;
}

class WebPlayer final : public platform::AudioPlayer {
public:
    explicit WebPlayer(const std::string& name) : id_(quoraneAudioCreatePlayer(name.c_str())) {}
    ~WebPlayer() override { quoraneAudioDestroyPlayer(id_); }
    WebPlayer(const WebPlayer&) = delete;
    WebPlayer& operator=(const WebPlayer&) = delete;

    void setClip(platform::ClipHandle clip) override {
        if (clip == clip_) return;
        // The page switches clips before clip_ is overwritten, since that may drop the last handle
        // to the old clip and release it. The id is also read before the move empties the
        // argument.
        quoraneAudioSetClip(id_, idOf(clip));
        clip_ = std::move(clip);
    }
    platform::ClipHandle clip() const override { return clip_; }
    void play() override { quoraneAudioPlay(id_); }
    void pause() override { quoraneAudioPause(id_); }
    void unPause() override { quoraneAudioUnPause(id_); }
    void stop() override { quoraneAudioStop(id_); }
    void setVolume(float volume) override {
        // The clamped value is kept, so after setVolume(1.5) both the page and volume() have 1.
        volume_ = std::clamp(volume, 0.f, 1.f);
        quoraneAudioSetVolume(id_, volume_);
    }
    float volume() const override { return volume_; }
    void setMute(bool mute) override {
        mute_ = mute;
        quoraneAudioSetMute(id_, mute ? 1 : 0);
    }
    bool mute() const override { return mute_; }
    void setLoop(bool loop) override {
        loop_ = loop;
        quoraneAudioSetLoop(id_, loop ? 1 : 0);
    }
    bool loop() const override { return loop_; }
    bool isPlaying() const override { return quoraneAudioIsPlaying(id_) != 0; }

private:
    int id_;
    // Keeps the page from forgetting the clip while the player uses it; on destruction the player
    // goes first and this handle afterwards.
    platform::ClipHandle clip_;
    float volume_ = 1;
    bool mute_ = false, loop_ = false;
};

// A file being read by the page: done once the browser has read its header, or found it cannot play it.
class WebClipLoad final : public platform::ClipLoad {
public:
    WebClipLoad(int id, std::string path) : id_(id), path_(std::move(path)) {}
    explicit WebClipLoad(std::string error) : error_(std::move(error)), settled_(true) {}
    ~WebClipLoad() override {
        // Until settle makes a handle, the load itself owns the id; afterwards the clip's deleter
        // does, and releasing here too would do it twice. A load built from an error has id 0.
        if (!clip_ && id_) quoraneAudioRelease(id_);
    }
    WebClipLoad(const WebClipLoad&) = delete;
    WebClipLoad& operator=(const WebClipLoad&) = delete;

    bool done() const override {
        settle();
        return settled_;
    }
    platform::ClipHandle clip() const override {
        settle();
        return clip_;
    }
    std::string error() const override {
        settle();
        return error_;
    }

private:
    // The queries are const, but whichever comes first after the page finishes stores the result,
    // hence the mutable fields. State 0 means still reading, 1 playable, and other values a
    // failure whose text is fetched. Setting settled_ ensures that the id is wrapped just once.
    void settle() const {
        if (settled_) return;
        const int state = quoraneAudioClipState(id_);
        if (state == 0) return;
        settled_ = true;
        if (state == 1) {
            clip_ = clipOf(id_, path_);
            return;
        }
        char* why = quoraneAudioClipError(id_);
        error_ = why ? why : "";
        // The page allocated this text for the caller, so it is freed once copied into error_.
        std::free(why);
    }
    int id_ = 0;
    std::string path_;
    mutable platform::ClipHandle clip_;
    mutable std::string error_;
    mutable bool settled_ = false;
};

}  // namespace

std::unique_ptr<platform::AudioPlayer> WebAudio::createPlayer(const std::string& name) {
    return std::make_unique<WebPlayer>(name);
}

platform::ClipHandle WebAudio::builtinClip(const std::string& name) {
    // The map holds weak handles, so an entry may have expired; then the page is asked again and
    // the entry replaced.
    if (auto it = builtin_.find(name); it != builtin_.end())
        if (platform::ClipHandle held = it->second.lock()) return held;
    const int id = quoraneAudioBuiltin(name.c_str());
    if (id == 0) return nullptr;
    platform::ClipHandle clip = clipOf(id, name);
    builtin_[name] = clip;
    // A 3 second cue, or one of exactly 20, is held for as long as this object lives, whereas a 90
    // second track expires with the last handle outside.
    if (clip->length <= kKeptSeconds) kept_.push_back(clip);
    return clip;
}

std::shared_ptr<platform::ClipLoad> WebAudio::loadFile(const std::string& url) {
    static const std::string kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0)
        return std::make_shared<WebClipLoad>("not a file address: " + url);
    const std::string path = url.substr(kScheme.size());
    return std::make_shared<WebClipLoad>(quoraneAudioLoadFile(path.c_str(), kMaxFileBytes), path);
}

std::vector<float> WebAudio::samples(const platform::ClipHandle& clip) {
    // Recorded even when the result will be empty: PageMusic plays this clip and ignores the bytes
    // it is handed.
    lastSampled_ = clip;
    const int id = idOf(clip);
    const int count = id ? quoraneAudioSampleCount(id) : 0;
    if (count <= 0) return {};
    std::vector<float> out(std::size_t(count), 0.f);
    // The buffer has its full size before the page writes into it, then is cut to the number
    // written; a negative answer counts as none instead of wrapping to a huge size.
    out.resize(std::size_t(std::max(0, quoraneAudioSamples(id, out.data(), count))));
    return out;
}

}  // namespace quorane::backend
