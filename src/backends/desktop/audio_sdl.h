#pragma once
// Audio through SDL2_mixer: one mixer channel per player. Short clips (voice prompts, effects) are decoded
// whole into memory; a longer one (more than 4 s: a track, a spoken prompt) is read from its file as it plays, through
// libsndfile, each player reading its own way through it in the audio thread, so that opening a screen with
// a long track costs a look at the file's header. With no audio device the mixer runs on SDL's silent
// "dummy" driver, so players keep their state and timing and nothing sounds. The mixer opens (its
// libraries loaded, the device opened) the first time something needs it, or when `open()` is called once
// the window has shown its first frame.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "backends/desktop/system_desktop.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources.h"

struct Mix_Chunk;

namespace quorane::backend {

class SdlAudio final : public platform::Audio {
public:
    SdlAudio(const platform::Resources& resources, platform::Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::unique_ptr<platform::AudioPlayer> createPlayer(const std::string& name) override;
    platform::ClipHandle builtinClip(const std::string& name) override;
    std::shared_ptr<platform::ClipLoad> loadFile(const std::string& url) override;
    std::vector<float> samples(const platform::ClipHandle& clip) override;

    // Opens the mixer, once (any thread; later calls return at once).
    void open();
    // False when sound goes nowhere (no audio device, or the mixer could not start at all).
    bool audible() {
        open();
        return audible_;
    }
    bool mixerOpen() {
        open();
        return open_;
    }
    // The output format of the mixer: every decoded clip has it.
    int frequency() {
        open();
        return frequency_;
    }
    int channels() {
        open();
        return channels_;
    }

    // Tracks longer than this (seconds) are read as they play; 4 unless set.
    void setStreamSeconds(double seconds) { streamSeconds_ = seconds; }

    // A file as a clip (the caller's thread): a short one decoded at once, a long one opened to be read as it
    // plays; or the reason it cannot be played.
    Result<platform::ClipHandle> decodeFile(const std::string& path);
    // Whether a clip is read from its file as it plays.
    static bool streamed(const platform::ClipHandle& clip);
    // A clip made of 16-bit signed little-endian samples, channels interleaved.
    Result<platform::ClipHandle> clipFromPcm16(const platform::Bytes& bytes, int frequency, int channels,
                                               const std::string& name);
    // The format of the clip whose samples were read last (frequency, channels).
    std::pair<int, int> lastSamplesFormat() const;

    // Mixer channels, one per player (used by the players).
    int acquireChannel();
    void releaseChannel(int channel);
    // What a player of a streamed clip plays on its channel, looped, while its own reading fills in the sound.
    Mix_Chunk* silence() {
        open();
        return silence_.get();
    }
    unsigned short format() {
        open();
        return format_;
    }

private:
    void openNow();

    const platform::Resources& resources_;
    platform::Log& log_;
    std::once_flag opened_;
    bool open_ = false;
    bool audible_ = false;
    bool subsystem_ = false;
    double streamSeconds_ = 4;
    int frequency_ = 44100;
    int channels_ = 2;
    unsigned short format_ = 0;
    std::mutex decodeMutex_;  // one decode at a time, main thread or worker
    std::map<std::string, platform::ClipHandle> builtin_;
    std::vector<std::uint8_t> silenceBytes_;
    std::shared_ptr<Mix_Chunk> silence_;
    std::vector<int> freeChannels_;
    int allocated_ = 0;
    mutable std::mutex formatMutex_;
    std::pair<int, int> lastFormat_{44100, 2};
    ThreadGroup loads_;
};

}  // namespace quorane::backend
