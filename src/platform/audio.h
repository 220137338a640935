#pragma once
// Audio: clips loaded by name from the built-in resources or from local files, and players that play them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorane::platform {

struct Clip {
    std::string name;      // resource name ("Sons/Pray/Audios/3") or file path
    double length = 0;     // seconds
    int channels = 0;
    int frequency = 0;     // samples per second
    std::shared_ptr<void> data;  // backend-owned decoded sound
};
using ClipHandle = std::shared_ptr<const Clip>;

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void setClip(ClipHandle clip) = 0;
    virtual ClipHandle clip() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void unPause() = 0;
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0;  // 0..1
    virtual float volume() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool mute() const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool loop() const = 0;
    virtual bool isPlaying() const = 0;
};

// A clip being loaded from a local file; polled from the main thread.
class ClipLoad {
public:
    virtual ~ClipLoad() = default;
    virtual bool done() const = 0;
    virtual ClipHandle clip() const = 0;  // null when the file could not be played
    virtual std::string error() const = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    // A player named for the log and the test queries (the element that carries it).
    virtual std::unique_ptr<AudioPlayer> createPlayer(const std::string& name) = 0;
    // A built-in clip by resource name without extension; null when there is none.
    virtual ClipHandle builtinClip(const std::string& name) = 0;
    // Starts loading "file://PATH" (an MP3 file) as a playable clip.
    virtual std::shared_ptr<ClipLoad> loadFile(const std::string& url) = 0;
    // The raw samples of a clip, interleaved, as floats in -1..1. A long track takes a while: call it from a
    // task (it touches nothing of the frame thread's).
    virtual std::vector<float> samples(const ClipHandle& clip) = 0;
};

}  // namespace quorane::platform
