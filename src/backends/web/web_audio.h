#pragma once
// Sounds in the page through the browser's Web Audio (the page's side is site/audio.js). A built-in clip is
// known at once from the table the build made of the site's sound files (length, channels, rate), and its
// file is fetched and decoded by the browser away from the frames; a player asked to play it meanwhile
// starts once it is decoded. A sound file of the data folder ("file://PATH") plays through a media element
// of the page, read as it plays. Nothing sounds before the first tap or key of the page (the browser's
// rule): a looping or long sound asked for before then starts at that gesture, a short cue is dropped.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace quorane::backend {

class WebAudio final : public platform::Audio {
public:
    WebAudio() = default;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    std::unique_ptr<platform::AudioPlayer> createPlayer(const std::string& name) override;
    platform::ClipHandle builtinClip(const std::string& name) override;
    std::shared_ptr<platform::ClipLoad> loadFile(const std::string& url) override;
    // The samples of a clip the browser has decoded (a built-in one); empty while it is still on its way,
    // and for a file, which is played as it is read.
    std::vector<float> samples(const platform::ClipHandle& clip) override;
    // The clip whose samples were asked for last, while something holds it.
    platform::ClipHandle lastSampled() const { return lastSampled_.lock(); }

private:
    // Built-in clips handed out: a short one stays decoded once asked for (a cue comes back often), a long
    // one only while the app holds it.
    std::map<std::string, std::weak_ptr<const platform::Clip>> builtin_;
    std::vector<platform::ClipHandle> kept_;
    std::weak_ptr<const platform::Clip> lastSampled_;
};

}  // namespace quorane::backend
