#include "backends/desktop/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace quorane::backend {
namespace {

// A file decoded whole larger than this would not fit in memory comfortably; such files are refused (a long
// track read as it plays is not decoded whole, whatever its size).
constexpr std::uintmax_t kMaxFileBytes = 256ull * 1024 * 1024;
// Frames read from a streamed file at a time.
constexpr int kReadFrames = 4096;

// SDL2_mixer and libsndfile, opened when the audio first opens rather than loaded and linked at start: with
// the decoders they bring (a score of libraries) they would cost the start a few milliseconds, and every
// symbol looked up later would be looked for among them too. Their headers give the types; the functions
// come from this table.
struct AudioLibraries {
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*QuerySpec)(int*, Uint16*, int*) = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    Mix_Chunk* (*QuickLoad_RAW)(Uint8*, Uint32) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    void (*Pause)(int) = nullptr;
    void (*Resume)(int) = nullptr;
    int (*Playing)(int) = nullptr;
    int (*Volume)(int, int) = nullptr;
    int (*RegisterEffect)(int, Mix_EffectFunc_t, Mix_EffectDone_t, void*) = nullptr;
    int (*UnregisterAllEffects)(int) = nullptr;
    SNDFILE* (*sfOpen)(const char*, int, SF_INFO*) = nullptr;
    int (*sfClose)(SNDFILE*) = nullptr;
    sf_count_t (*sfReadfFloat)(SNDFILE*, float*, sf_count_t) = nullptr;
    sf_count_t (*sfSeek)(SNDFILE*, sf_count_t, int) = nullptr;
    std::string problem;  // why they could not be opened; empty once they are
};

AudioLibraries openAudioLibraries() {
    AudioLibraries l;
    void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    void* sndfile = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!mixer || !sndfile) {
        const char* why = dlerror();
        l.problem = "the audio libraries cannot be opened: " + std::string(why ? why : "libSDL2_mixer, libsndfile");
        return l;
    }
    bool all = true;
    const auto take = [&all](void* library, auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
        all = all && fn;
    };
    take(mixer, l.OpenAudio, "Mix_OpenAudio");
    take(mixer, l.CloseAudio, "Mix_CloseAudio");
    take(mixer, l.QuerySpec, "Mix_QuerySpec");
    take(mixer, l.AllocateChannels, "Mix_AllocateChannels");
    take(mixer, l.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    take(mixer, l.LoadWAV_RW, "Mix_LoadWAV_RW");
    take(mixer, l.FreeChunk, "Mix_FreeChunk");
    take(mixer, l.PlayChannelTimed, "Mix_PlayChannelTimed");
    take(mixer, l.HaltChannel, "Mix_HaltChannel");
    take(mixer, l.Pause, "Mix_Pause");
    take(mixer, l.Resume, "Mix_Resume");
    take(mixer, l.Playing, "Mix_Playing");
    take(mixer, l.Volume, "Mix_Volume");
    take(mixer, l.RegisterEffect, "Mix_RegisterEffect");
    take(mixer, l.UnregisterAllEffects, "Mix_UnregisterAllEffects");
    take(sndfile, l.sfOpen, "sf_open");
    take(sndfile, l.sfClose, "sf_close");
    take(sndfile, l.sfReadfFloat, "sf_readf_float");
    take(sndfile, l.sfSeek, "sf_seek");
    if (!all) l.problem = "the audio libraries lack functions the app plays sounds with";
    return l;  // kept open for the life of the process: the sounds and the mixer's thread live in them
}

// The libraries, opened once from any thread.
const AudioLibraries& lib() {
    static const AudioLibraries libraries = openAudioLibraries();
    return libraries;
}

// What a clip of this backend holds: a sound decoded whole (a mixer chunk, over samples of its own or the
// mixer's), or the file a long track is read from as it plays.
struct Sound {
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> samples;  // the chunk's samples, when they are not the mixer's own allocation
    std::string path;            // a streamed track's file
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound() {
        if (chunk) lib().FreeChunk(chunk);
    }
};

const Sound* soundOf(const platform::ClipHandle& clip) {
    return clip && clip->data ? static_cast<const Sound*>(clip->data.get()) : nullptr;
}

int bytesPerSample(unsigned short format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

// One reading of a streamed track: the file decoded a block at a time and converted to an output format
// (the mixer's, or floats for samples()), looping back to the start when asked.
class Playback {
public:
    static std::unique_ptr<Playback> open(const std::string& path, unsigned short format, int channels, int frequency,
                                          bool loop) {
        SF_INFO info{};
        SNDFILE* file = lib().sfOpen(path.c_str(), SFM_READ, &info);
        if (!file) return nullptr;
        SDL_AudioStream* convert = nullptr;
        if (info.channels >= 1 && info.channels <= 8 && info.samplerate > 0)
            convert = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(info.channels), info.samplerate, format, Uint8(channels),
                                         frequency);
        if (!convert) {
            lib().sfClose(file);
            return nullptr;
        }
        const int outFrame = bytesPerSample(format) * channels;
        return std::unique_ptr<Playback>(new Playback(file, convert, info, format, outFrame, frequency, loop));
    }
    ~Playback() {
        SDL_FreeAudioStream(convert_);
        lib().sfClose(file_);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Fills `len` bytes (whole frames) of the output format: the sound from where the last call stopped, then
    // silence once the track (not looping) has ended. Returns the bytes of sound.
    int fill(Uint8* out, int len) {
        int produced = 0;
        while (produced < len) {
            int available = SDL_AudioStreamAvailable(convert_);
            if (flushed_) available = int(std::min<std::int64_t>(available, left_));
            if (available > 0) {
                const int got = SDL_AudioStreamGet(convert_, out + produced, std::min(len - produced, available));
                if (got <= 0) break;
                produced += got;
                if (flushed_)
                    left_ -= got;
                else
                    out_ += got;
                continue;
            }
            if (flushed_) break;
            const sf_count_t frames = lib().sfReadfFloat(file_, buffer_.data(), kReadFrames);
            if (frames > 0) {
                readSinceStart_ = true;
                framesIn_ += frames;
                const int bytes = int(frames) * fileChannels_ * int(sizeof(float));
                if (SDL_AudioStreamPut(convert_, buffer_.data(), bytes) != 0) end();
            } else if (loop_ && readSinceStart_ && lib().sfSeek(file_, 0, SEEK_SET) == 0) {
                readSinceStart_ = false;  // a file that gives nothing from its start ends the loop
            } else {
                end();
            }
        }
        if (produced < len) {
            std::memset(out + produced, silence_, std::size_t(len - produced));
            if (flushed_ && (left_ <= 0 || SDL_AudioStreamAvailable(convert_) == 0))
                ended_.store(true, std::memory_order_release);
        }
        return produced;
    }
    bool ended() const { return ended_.load(std::memory_order_acquire); }

private:
    Playback(SNDFILE* file, SDL_AudioStream* convert, const SF_INFO& info, unsigned short format, int outFrame,
             int frequency, bool loop)
        : file_(file),
          convert_(convert),
          fileChannels_(info.channels),
          fileRate_(info.samplerate),
          outFrame_(outFrame),
          frequency_(frequency),
          loop_(loop),
          silence_(SDL_AUDIO_ISSIGNED(format) || SDL_AUDIO_ISFLOAT(format) ? 0 : 0x80),
          buffer_(std::size_t(kReadFrames) * std::size_t(info.channels)) {}

    // The file's end: the resampler gets a tenth of a second of silence to give out all it holds, and what
    // it gives is cut at the length of the sound read.
    void end() {
        std::fill(buffer_.begin(), buffer_.end(), 0.f);
        for (int pad = fileRate_ / 10; pad > 0; pad -= kReadFrames)
            SDL_AudioStreamPut(convert_, buffer_.data(),
                               std::min(pad, kReadFrames) * fileChannels_ * int(sizeof(float)));
        SDL_AudioStreamFlush(convert_);
        const auto framesOut = std::int64_t(std::llround(double(framesIn_) * frequency_ / fileRate_));
        left_ = framesOut * outFrame_ - out_;
        flushed_ = true;
    }

    SNDFILE* file_;
    SDL_AudioStream* convert_;
    int fileChannels_, fileRate_;
    int outFrame_, frequency_;  // bytes of an output frame, output frames a second
    bool loop_;
    Uint8 silence_;
    std::int64_t framesIn_ = 0;    // frames read from the file (not looping: since the start)
    std::int64_t out_ = 0;         // bytes given out before the end was reached
    std::int64_t left_ = 0;        // once it was: the bytes still to give
    bool flushed_ = false;         // the file's end reached and handed to the converter
    bool readSinceStart_ = false;  // frames came since the last start of the file
    std::vector<float> buffer_;
    std::atomic<bool> ended_{false};
};

// The mixer's effect on the channel of a streamed track, in the audio thread: the channel plays silence, and
// the track's reading takes its place.
void fillFromPlayback(int, void* stream, int len, void* playback) {
    static_cast<Playback*>(playback)->fill(static_cast<Uint8*>(stream), len);
}

class SdlPlayer final : public platform::AudioPlayer {
public:
    SdlPlayer(SdlAudio& audio, std::string name) : audio_(audio), name_(std::move(name)) {
        channel_ = audio_.acquireChannel();
        applyVolume();
    }
    ~SdlPlayer() override {
        if (channel_ >= 0) {
            lib().HaltChannel(channel_);  // the audio thread is done with the playback once this returns
            audio_.releaseChannel(channel_);
        }
    }
    void setClip(platform::ClipHandle clip) override {
        if (clip == clip_) return;
        stop();
        clip_ = std::move(clip);
    }
    platform::ClipHandle clip() const override { return clip_; }
    void play() override {
        const Sound* sound = soundOf(clip_);
        if (channel_ < 0 || !sound) return;
        applyVolume();
        paused_ = false;
        // Halting removes the channel's effect: the audio thread no longer reads the old playback.
        lib().HaltChannel(channel_);
        playback_.reset();
        if (sound->path.empty()) {
            lib().PlayChannelTimed(channel_, sound->chunk, loop_ ? -1 : 0, -1);
            return;
        }
        // A streamed track: the channel loops silence (until the track's length has passed, when it does not
        // loop), and the playback's reading fills it in.
        playback_ = Playback::open(sound->path, audio_.format(), audio_.channels(), audio_.frequency(), loop_);
        if (!playback_) return;
        if (lib().RegisterEffect(channel_, fillFromPlayback, nullptr, playback_.get()) == 0) {
            playback_.reset();
            return;
        }
        const int ticks = loop_ ? -1 : int(std::ceil(clip_->length * 1000)) + 250;
        if (lib().PlayChannelTimed(channel_, audio_.silence(), -1, ticks) < 0) {
            lib().UnregisterAllEffects(channel_);
            playback_.reset();
        }
    }
    // The pause is kept here too: the mixer marks a paused channel with the tick count of the pause, and a
    // pause in the first millisecond after the audio opened reads back as not paused.
    void pause() override {
        if (channel_ < 0 || lib().Playing(channel_) == 0) return;
        lib().Pause(channel_);
        paused_ = true;
    }
    void unPause() override {
        if (channel_ >= 0) lib().Resume(channel_);
        paused_ = false;
    }
    void stop() override {
        if (channel_ >= 0) lib().HaltChannel(channel_);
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
    bool isPlaying() const override {
        return channel_ >= 0 && !paused_ && lib().Playing(channel_) != 0 && !(playback_ && playback_->ended());
    }

private:
    void applyVolume() {
        if (channel_ >= 0) lib().Volume(channel_, mute_ ? 0 : int(volume_ * float(MIX_MAX_VOLUME) + 0.5f));
    }
    SdlAudio& audio_;
    std::string name_;
    int channel_ = -1;
    platform::ClipHandle clip_;
    std::unique_ptr<Playback> playback_;  // a streamed track's reading; the audio thread's while it plays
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
    if (lib().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0) return true;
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

SdlAudio::SdlAudio(const platform::Resources& resources, platform::Log& log) : resources_(resources), log_(log) {}

void SdlAudio::open() {
    std::call_once(opened_, [this] { openNow(); });
}

void SdlAudio::openNow() {
    if (!lib().problem.empty()) {
        log_.line("no audio (" + lib().problem + "): the app runs silent");
        return;
    }
    const char* forced = SDL_getenv("SDL_AUDIODRIVER");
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
        if (forced)
            SDL_setenv("SDL_AUDIODRIVER", forcedDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    if (open_) {
        subsystem_ = true;
        int freq = 0, ch = 0;
        Uint16 fmt = 0;
        lib().QuerySpec(&freq, &fmt, &ch);
        frequency_ = freq;
        channels_ = ch;
        format_ = fmt;
        silenceBytes_.assign(
            std::size_t(frequency_ / 4) * std::size_t(channels_) * std::size_t(bytesPerSample(format_)),
            SDL_AUDIO_ISSIGNED(format_) || SDL_AUDIO_ISFLOAT(format_) ? 0 : 0x80);
        silence_ = std::shared_ptr<Mix_Chunk>(lib().QuickLoad_RAW(silenceBytes_.data(), Uint32(silenceBytes_.size())),
                                              [](Mix_Chunk* c) { lib().FreeChunk(c); });
        allocated_ = lib().AllocateChannels(16);
        for (int c = allocated_ - 1; c >= 0; --c) freeChannels_.push_back(c);
        const char* driver = SDL_GetCurrentAudioDriver();
        const std::string name = driver ? driver : "";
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
    loads_.joinAll();
    builtin_.clear();
    if (open_) {
        lib().HaltChannel(-1);
        silence_.reset();
        lib().HaltChannel(-1);
        lib().CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::acquireChannel() {
    open();
    if (!open_) return -1;
    if (freeChannels_.empty()) {
        const int grown = lib().AllocateChannels(allocated_ * 2);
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

namespace {

// A clip of the mixer's format over `sound`.
platform::ClipHandle clipOf(std::shared_ptr<Sound> sound, const std::string& name, double length, int channels,
                            int frequency) {
    auto clip = std::make_shared<platform::Clip>();
    clip->name = name;
    clip->channels = channels;
    clip->frequency = frequency;
    clip->length = length;
    clip->data = std::move(sound);
    return clip;
}

// The length (seconds) of a file libsndfile reads, when it is long enough to be read as it plays and its
// first block decodes; nothing otherwise.
std::optional<double> streamableLength(const std::string& path, double atLeast) {
    SF_INFO info{};
    SNDFILE* file = lib().sfOpen(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    std::optional<double> length;
    if (info.frames > 0 && info.frames != SF_COUNT_MAX && info.samplerate > 0 && info.channels >= 1 &&
        info.channels <= 8) {
        const double seconds = double(info.frames) / double(info.samplerate);
        std::vector<float> block(std::size_t(256) * std::size_t(info.channels));
        if (seconds > atLeast && lib().sfReadfFloat(file, block.data(), 256) > 0) length = seconds;
    }
    lib().sfClose(file);
    return length;
}

}  // namespace

bool SdlAudio::streamed(const platform::ClipHandle& clip) {
    const Sound* sound = soundOf(clip);
    return sound && !sound->path.empty();
}

Result<platform::ClipHandle> SdlAudio::decodeFile(const std::string& path) {
    open();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Error{"file not found: " + path};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Error{"cannot read " + path + ": " + ec.message()};
    if (!open_) return Error{"no audio: cannot decode " + path};
    // A long track is only looked at here; each player reads it as it plays.
    if (auto length = streamableLength(path, streamSeconds_)) {
        auto sound = std::make_shared<Sound>();
        sound->path = path;
        return clipOf(std::move(sound), path, *length, channels_, frequency_);
    }
    if (size > kMaxFileBytes) return Error{"file too large to play: " + path};
    auto sound = std::make_shared<Sound>();
    std::string error;
    {
        std::lock_guard lock(decodeMutex_);
        sound->chunk = lib().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!sound->chunk) error = SDL_GetError();
    }
    if (!sound->chunk) return Error{"not a playable sound file: " + path + " (" + error + ")"};
    const int frame = bytesPerSample(format_) * channels_;
    if (sound->chunk->alen < Uint32(frame)) return Error{"no sound in " + path};
    const double length = double(sound->chunk->alen / Uint32(frame)) / double(frequency_);
    return clipOf(std::move(sound), path, length, channels_, frequency_);
}

platform::ClipHandle SdlAudio::builtinClip(const std::string& name) {
    open();
    auto cached = builtin_.find(name);
    if (cached != builtin_.end()) return cached->second;
    platform::ClipHandle clip;
    auto path = resources_.locate(name, {".ogg", ".wav", ".mp3"});
    if (path) {
        auto decoded = decodeFile(*path);
        if (decoded) {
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
    open();
    auto state = std::make_shared<LoadState>();
    static const std::string kScheme = "file://";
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
    open();
    const Sound* sound = soundOf(clip);
    if (!sound || !open_) return {};
    {
        std::lock_guard lock(formatMutex_);
        lastFormat_ = {clip->frequency, clip->channels};
    }
    if (!sound->path.empty()) {
        // A streamed track is read through once, as floats of the mixer's rate and channels.
        auto playback = Playback::open(sound->path, AUDIO_F32SYS, channels_, frequency_, false);
        if (!playback) return {};
        std::vector<float> out;
        out.reserve(std::size_t(clip->length * double(frequency_) + 1) * std::size_t(channels_));
        std::vector<float> piece(std::size_t(kReadFrames) * std::size_t(channels_));
        for (;;) {
            const int got = playback->fill(reinterpret_cast<Uint8*>(piece.data()), int(piece.size() * sizeof(float)));
            out.insert(out.end(), piece.begin(), piece.begin() + std::ptrdiff_t(std::size_t(got) / sizeof(float)));
            if (std::size_t(got) < piece.size() * sizeof(float)) break;
        }
        return out;
    }
    Mix_Chunk* chunk = sound->chunk;
    const int sampleBytes = bytesPerSample(format_);
    const std::size_t count = chunk->alen / Uint32(sampleBytes);
    std::vector<float> out(count);
    if (format_ == AUDIO_F32SYS) {
        std::memcpy(out.data(), chunk->abuf, count * sizeof(float));
        return out;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format_, Uint8(channels_), frequency_, AUDIO_F32SYS, Uint8(channels_), frequency_) < 0)
        return {};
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
    open();
    if (!open_) return Error{"no audio"};
    if (channels < 1 || channels > 8 || frequency < 4000 || frequency > 384000) return Error{"unsupported format"};
    const std::size_t frame = 2 * std::size_t(channels);
    const std::size_t length = bytes.size() / frame * frame;
    if (length == 0) return Error{"no samples"};
    if (length > std::size_t(INT32_MAX) - 44) return Error{"too many samples"};
    const int outFrame = bytesPerSample(format_) * channels_;
    auto sound = std::make_shared<Sound>();
    if (format_ == AUDIO_S16LSB && frequency == frequency_ && channels == channels_) {
        // Already the mixer's format: the samples are played as they are.
        sound->samples.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        sound->chunk = lib().QuickLoad_RAW(sound->samples.data(), Uint32(length));
        if (!sound->chunk) return Error{std::string("cannot play the samples: ") + SDL_GetError()};
        return clipOf(std::move(sound), name, double(length / std::size_t(outFrame)) / double(frequency_), channels_,
                      frequency_);
    }
    // A WAV header in front of the samples lets the mixer convert them to its own format.
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + length);
    const char* riff = "RIFF";
    wav.insert(wav.end(), riff, riff + 4);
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

    {
        std::lock_guard lock(decodeMutex_);
        sound->chunk = lib().LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    }
    if (!sound->chunk) return Error{std::string("cannot play the samples: ") + SDL_GetError()};
    const double seconds = double(sound->chunk->alen / Uint32(outFrame)) / double(frequency_);
    return clipOf(std::move(sound), name, seconds, channels_, frequency_);
}

}  // namespace quorane::backend
