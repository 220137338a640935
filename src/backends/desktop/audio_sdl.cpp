/*
 * Decodes sound files and raw PCM into whole clips in the mixer's output format, and plays them on
 * channels handed out from a free list. The constructor opens the mixer and records the format it
 * really got, on which the later length and sample calculations rely. File loads run on worker
 * threads and publish their result through a LoadState; decodeMutex_ serialises decoding, but the
 * players and the free list have no lock. Players refer back to SdlAudio and must be destroyed
 * before it.
 */
#include "backends/desktop/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

namespace quorane::backend {
namespace {

// A decoded file larger than this would not fit in memory comfortably; such files are refused.
constexpr std::uintmax_t kMaxFileBytes = 256ull * 1024 * 1024;

Mix_Chunk* chunkOf(const platform::ClipHandle& clip) {
    return clip && clip->data ? static_cast<Mix_Chunk*>(clip->data.get()) : nullptr;
}

int bytesPerSample(unsigned short format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

// Holds one channel for its whole life. When none could be had, channel_ is -1: clip, volume, mute
// and loop are still kept, but nothing plays.
class SdlPlayer final : public platform::AudioPlayer {
public:
    SdlPlayer(SdlAudio& audio, std::string name) : audio_(audio), name_(std::move(name)) {
        channel_ = audio_.acquireChannel();
        // A reused channel may still carry the volume of its previous player.
        applyVolume();
    }
    ~SdlPlayer() override {
        if (channel_ >= 0) {
            // Halted before it is released, so that the channel's next owner does not inherit a
            // running sound.
            Mix_HaltChannel(channel_);
            audio_.releaseChannel(channel_);
        }
    }
    void setClip(platform::ClipHandle clip) override {
        // Setting the same clip again does not interrupt it. For another clip, playback stops
        // before the old handle is dropped, because the channel reads that clip's memory.
        if (clip == clip_) return;
        stop();
        clip_ = std::move(clip);
    }
    platform::ClipHandle clip() const override { return clip_; }
    void play() override {
        Mix_Chunk* chunk = chunkOf(clip_);
        if (channel_ < 0 || !chunk) return;
        applyVolume();
        paused_ = false;
        // -1 repeats without end and 0 plays once. The choice is made here, so setLoop() on a
        // playing sound counts only from the next play().
        Mix_PlayChannel(channel_, chunk, loop_ ? -1 : 0);
    }
    // The pause is kept here too: the mixer marks a paused channel with the tick count of the pause, and a
    // pause in the first millisecond after the audio opened reads back as not paused.
    void pause() override {
        if (channel_ < 0 || Mix_Playing(channel_) == 0) return;
        Mix_Pause(channel_);
        paused_ = true;
    }
    void unPause() override {
        if (channel_ >= 0) Mix_Resume(channel_);
        paused_ = false;
    }
    void stop() override {
        if (channel_ >= 0) Mix_HaltChannel(channel_);
        paused_ = false;
    }
    void setVolume(float volume) override {
        volume_ = std::clamp(volume, 0.f, 1.f);
        applyVolume();
    }
    float volume() const override { return volume_; }
    void setMute(bool mute) override {
        mute_ = mute;
        applyVolume();
    }
    bool mute() const override { return mute_; }
    void setLoop(bool loop) override { loop_ = loop; }
    bool loop() const override { return loop_; }
    // The mixer reports a paused channel as playing, hence the separate test of paused_.
    bool isPlaying() const override { return channel_ >= 0 && !paused_ && Mix_Playing(channel_) != 0; }

private:
    void applyVolume() {
        // Adding 0.5 rounds to the nearest step: volume 0.7 of 128 is 89.6, which becomes 90.
        // Muting leaves volume_ untouched, so unmuting restores it.
        if (channel_ >= 0) Mix_Volume(channel_, mute_ ? 0 : int(volume_ * float(MIX_MAX_VOLUME) + 0.5f));
    }
    SdlAudio& audio_;
    std::string name_;
    int channel_ = -1;
    platform::ClipHandle clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool paused_ = false;
};

// Shared by the worker and the SdlClipLoad, so either may finish with it first.
struct LoadState {
    std::atomic<bool> done{false};
    platform::ClipHandle clip;  // written before `done`, read after
    std::string error;
};

class SdlClipLoad final : public platform::ClipLoad {
public:
    explicit SdlClipLoad(std::shared_ptr<LoadState> state) : state_(std::move(state)) {}
    // Pairs with the release store in loadFile(): once this reads true, clip and error are
    // completely written and change no more.
    bool done() const override { return state_->done.load(std::memory_order_acquire); }
    platform::ClipHandle clip() const override { return done() ? state_->clip : nullptr; }
    std::string error() const override { return done() ? state_->error : std::string(); }

private:
    std::shared_ptr<LoadState> state_;
};

bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0) return true;
    // Undoing the initialisation lets a second attempt start with another driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

void putLe16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v & 0xff));
    out.push_back(std::uint8_t((v >> 8) & 0xff));
}

// Low half first: 0x11223344 is written as 44 33 22 11.
void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

}  // namespace

SdlAudio::SdlAudio(const platform::Resources& resources, platform::Log& log) : resources_(resources), log_(log) {
    const char* forced = SDL_getenv("SDL_AUDIODRIVER");
    // Copied, because changing the variable below may invalidate the pointer.
    const std::string forcedDriver = forced ? forced : "";
    std::string reason;
    if (openMixer()) {
        open_ = true;
    } else {
        reason = SDL_GetError();
        // No usable device: the silent driver keeps the mixer (and so players and clips) working.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        open_ = openMixer();
        if (!open_) reason += std::string("; ") + SDL_GetError();
        // The variable is put back as it was found, so the fallback does not affect later readers
        // of the environment.
        if (forced)
            SDL_setenv("SDL_AUDIODRIVER", forcedDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    if (open_) {
        subsystem_ = true;
        int freq = 0, ch = 0;
        Uint16 fmt = 0;
        // The device may settle on a format other than the one requested, so the actual one is
        // read back.
        Mix_QuerySpec(&freq, &fmt, &ch);
        frequency_ = freq;
        channels_ = ch;
        format_ = fmt;
        allocated_ = Mix_AllocateChannels(16);
        // Pushed from the highest down, so that channel 0 is at the back and is handed out first.
        for (int c = allocated_ - 1; c >= 0; --c) freeChannels_.push_back(c);
        const char* driver = SDL_GetCurrentAudioDriver();
        const std::string name = driver ? driver : "";
        // A silent driver chosen through the environment opens without an error, so silence is
        // recognised by the driver's name.
        audible_ = name != "dummy" && name != "disk";
        if (!audible_) {
            if (reason.empty()) reason = "audio driver " + name;
            log_.line("no audio device (" + reason + "): the app runs silent");
        }
    } else {
        log_.line("no audio (" + reason + "): the app runs silent");
    }
}

SdlAudio::~SdlAudio() {
    // The order matters: workers use this object and the mixer, so they finish first. Then the
    // cache lets go of its clips and all channels halt, before the mixer closes.
    loads_.joinAll();
    builtin_.clear();
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::acquireChannel() {
    if (!open_) return -1;
    if (freeChannels_.empty()) {
        // With all 16 channels in use the mixer grows to 32: 31 down to 16 are pushed and 16 is
        // handed out. Channels already held keep their numbers.
        const int grown = Mix_AllocateChannels(allocated_ * 2);
        for (int c = grown - 1; c >= allocated_; --c) freeChannels_.push_back(c);
        allocated_ = grown;
        if (freeChannels_.empty()) return -1;
    }
    const int c = freeChannels_.back();
    freeChannels_.pop_back();
    return c;
}

void SdlAudio::releaseChannel(int channel) {
    if (channel >= 0) freeChannels_.push_back(channel);
}

std::unique_ptr<platform::AudioPlayer> SdlAudio::createPlayer(const std::string& name) {
    return std::make_unique<SdlPlayer>(*this, name);
}

Result<platform::ClipHandle> SdlAudio::decodeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Error{"file not found: " + path};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Error{"cannot read " + path + ": " + ec.message()};
    if (size > kMaxFileBytes) return Error{"file too large to play: " + path};
    // Tested after the file checks, so a missing or oversized file is reported as such even
    // without a mixer.
    if (!open_) return Error{"no audio: cannot decode " + path};
    Mix_Chunk* chunk = nullptr;
    std::string error;
    {
        std::lock_guard lock(decodeMutex_);
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) error = Mix_GetError();
    }
    if (!chunk) return Error{"not a playable sound file: " + path + " (" + error + ")"};
    // A frame is one sample for each channel, 4 bytes for 16-bit stereo. At 44100 Hz, 176400 bytes
    // are then 44100 frames, or a length of 1 second.
    const int frame = bytesPerSample(format_) * channels_;
    if (chunk->alen < Uint32(frame)) {
        Mix_FreeChunk(chunk);
        return Error{"no sound in " + path};
    }
    auto clip = std::make_shared<platform::Clip>();
    clip->name = path;
    clip->channels = channels_;
    clip->frequency = frequency_;
    clip->length = double(chunk->alen / Uint32(frame)) / double(frequency_);
    // The chunk is freed when the last handle to the clip's data goes, including one held by a
    // player.
    clip->data = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    return platform::ClipHandle(clip);
}

platform::ClipHandle SdlAudio::builtinClip(const std::string& name) {
    // Failures are cached as null handles too, so a bad name is searched for and logged only once.
    auto cached = builtin_.find(name);
    if (cached != builtin_.end()) return cached->second;
    platform::ClipHandle clip;
    auto path = resources_.locate(name, {".ogg", ".wav", ".mp3"});
    if (path) {
        auto decoded = decodeFile(*path);
        if (decoded) {
            // The copy shares the decoded sound; only the name changes, from the file's path to
            // the name asked for.
            auto named = std::make_shared<platform::Clip>(**decoded);
            named->name = name;
            clip = named;
        } else if (open_) {
            log_.line("cannot load clip " + name + ": " + decoded.error());
        }
    }
    builtin_[name] = clip;
    return clip;
}

std::shared_ptr<platform::ClipLoad> SdlAudio::loadFile(const std::string& url) {
    auto state = std::make_shared<LoadState>();
    static const std::string kScheme = "file://";
    // Refused without starting a thread: the load returned is already done and carries the error.
    if (url.compare(0, kScheme.size(), kScheme) != 0) {
        state->error = "not a file address: " + url;
        state->done.store(true, std::memory_order_release);
        return std::make_shared<SdlClipLoad>(state);
    }
    const std::string path = url.substr(kScheme.size());
    loads_.start([this, state, path] {
        auto decoded = decodeFile(path);
        if (decoded)
            state->clip = *decoded;
        else
            state->error = decoded.error();
        state->done.store(true, std::memory_order_release);
        SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread is not one of SDL's own
    });
    return std::make_shared<SdlClipLoad>(state);
}

std::vector<float> SdlAudio::samples(const platform::ClipHandle& clip) {
    Mix_Chunk* chunk = chunkOf(clip);
    if (!chunk || !open_) return {};
    {
        std::lock_guard lock(formatMutex_);
        lastFormat_ = {clip->frequency, clip->channels};
    }
    const int sampleBytes = bytesPerSample(format_);
    // Counts single values across all channels, not frames: 4000 bytes of 16-bit stereo give 2000
    // floats.
    const std::size_t count = chunk->alen / Uint32(sampleBytes);
    std::vector<float> out(count);
    if (format_ == AUDIO_F32SYS) {
        std::memcpy(out.data(), chunk->abuf, count * sizeof(float));
        return out;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format_, Uint8(channels_), frequency_, AUDIO_F32SYS, Uint8(channels_), frequency_) < 0)
        return {};
    // SDL converts in place, so the buffer must have room for the larger result: 2000 16-bit
    // samples take 4000 bytes and grow to 8000 as floats.
    std::vector<Uint8> buffer(std::size_t(count) * std::size_t(sampleBytes) * std::size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), chunk->abuf, count * std::size_t(sampleBytes));
    cvt.buf = buffer.data();
    cvt.len = int(count * std::size_t(sampleBytes));
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return {};
    std::memcpy(out.data(), buffer.data(), count * sizeof(float));
    return out;
}

std::pair<int, int> SdlAudio::lastSamplesFormat() const {
    std::lock_guard lock(formatMutex_);
    return lastFormat_;
}

Result<platform::ClipHandle> SdlAudio::clipFromPcm16(const platform::Bytes& bytes, int frequency, int channels,
                                                     const std::string& name) {
    if (!open_) return Error{"no audio"};
    if (channels < 1 || channels > 8 || frequency < 4000 || frequency > 384000) return Error{"unsupported format"};
    const std::size_t frame = 2 * std::size_t(channels);
    // Cuts off an incomplete frame at the end: 10 bytes of stereo give 10 / 4 * 4 = 8.
    const std::size_t length = bytes.size() / frame * frame;
    if (length == 0) return Error{"no samples"};
    // Keeps the 44 header bytes plus the samples within the int that SDL takes as a size.
    if (length > std::size_t(INT32_MAX) - 44) return Error{"too many samples"};
    // A WAV header in front of the samples lets the mixer convert them to its own format.
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + length);
    const char* riff = "RIFF";
    wav.insert(wav.end(), riff, riff + 4);
    // The RIFF size leaves out its own 8-byte start: 44 - 8 + length.
    putLe32(wav, std::uint32_t(36 + length));
    const char* wave = "WAVEfmt ";
    wav.insert(wav.end(), wave, wave + 8);
    putLe32(wav, 16);
    putLe16(wav, 1);  // PCM
    putLe16(wav, unsigned(channels));
    putLe32(wav, std::uint32_t(frequency));
    putLe32(wav, std::uint32_t(frequency) * std::uint32_t(frame));
    putLe16(wav, unsigned(frame));
    putLe16(wav, 16);
    const char* data = "data";
    wav.insert(wav.end(), data, data + 4);
    putLe32(wav, std::uint32_t(length));
    wav.insert(wav.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(length));

    Mix_Chunk* chunk = nullptr;
    {
        std::lock_guard lock(decodeMutex_);
        // The final 1 makes the mixer close the SDL stream. The stream reads wav directly, so wav
        // must live through this call; the chunk has its own memory afterwards.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    }
    if (!chunk) return Error{std::string("cannot play the samples: ") + Mix_GetError()};
    const int outFrame = bytesPerSample(format_) * channels_;
    auto clip = std::make_shared<platform::Clip>();
    clip->name = name;
    clip->channels = channels_;
    clip->frequency = frequency_;
    clip->length = double(chunk->alen / Uint32(outFrame)) / double(frequency_);
    clip->data = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    return platform::ClipHandle(clip);
}

}  // namespace quorane::backend
