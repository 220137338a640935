#pragma once
// Audio through SDL2_mixer: one mixer channel per player, clips decoded whole into memory. With no audio
// device the mixer runs on SDL's silent "dummy" driver, so players keep their state and timing and nothing
// sounds.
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

    // False when sound goes nowhere (no audio device, or the mixer could not start at all).
    bool audible() const { return audible_; }
    bool mixerOpen() const { return open_; }
    // The output format of the mixer: every decoded clip has it.
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }

    // Decodes a file at once (the caller's thread); a clip, or the reason it cannot be played.
    Result<platform::ClipHandle> decodeFile(const std::string& path);
    // A clip made of 16-bit signed little-endian samples, channels interleaved.
    Result<platform::ClipHandle> clipFromPcm16(const platform::Bytes& bytes, int frequency, int channels,
                                               const std::string& name);
    // The format of the clip whose samples were read last (frequency, channels).
    std::pair<int, int> lastSamplesFormat() const;

    // Mixer channels, one per player (used by the players).
    int acquireChannel();
    void releaseChannel(int channel);

private:
    const platform::Resources& resources_;
    platform::Log& log_;
    bool open_ = false;
    bool audible_ = false;
    bool subsystem_ = false;
    int frequency_ = 44100;
    int channels_ = 2;
    unsigned short format_ = 0;
    std::mutex decodeMutex_;  // one decode at a time, main thread or worker
    std::map<std::string, platform::ClipHandle> builtin_;
    std::vector<int> freeChannels_;
    int allocated_ = 0;
    mutable std::mutex formatMutex_;
    std::pair<int, int> lastFormat_{44100, 2};
    ThreadGroup loads_;
};

}  // namespace quorane::backend
