// Audio through SDL2_mixer on SDL's silent driver: decoding MP3 files, players, raw samples.
#if defined(QUORANE_HAS_DESKTOP)
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "backends/common/file_resources.h"
#include "backends/desktop/audio_sdl.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::CapturingLog;
using testing_desktop::waitFor;

// Makes clips from files, built-in names and raw 16-bit bytes, then plays them and checks their
// samples and the state of their players. Files are loaded through a handle that is polled until
// it is done, or decoded directly by decodeFile. Short files are decoded whole, while files past a
// length limit are streamed as they play; both kinds go through the same player calls. The dummy
// driver uses up sound at about its normal speed, so a test can wait for a clip to end.
const std::string kData = std::string(QUORANE_TEST_DATA) + "/desktop";

class DesktopAudio : public ::testing::Test {
protected:
    // Must come before the fixture is built, because its audio member opens the mixer then.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    platform::ClipHandle load(const std::string& path, std::string* error = nullptr) {
        auto loading = audio.loadFile("file://" + path);
        // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. After
        // a failed load the returned clip is empty and the error says why.
        EXPECT_TRUE(waitFor([&] { return loading->done(); }));
        if (error) *error = loading->error();
        return loading->clip();
    }

    FileResources resources{{kData}};
    CapturingLog log;
    // Declared last because it uses resources and log, which therefore also outlive it.
    SdlAudio audio{resources, log};
};

TEST_F(DesktopAudio, DecodesAnMp3FileIntoAPlayableClip) {
    ASSERT_TRUE(audio.mixerOpen());
    // The mixer opens on the dummy driver, yet nothing can be heard; the two are reported
    // separately.
    EXPECT_FALSE(audio.audible());
    EXPECT_EQ(log.lines().size(), 1u) << "silence is told once";
    std::string error;
    auto clip = load(kData + "/tone.mp3", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_NEAR(clip->length, 0.5, 0.1);  // half a second of 440 Hz at half volume
    EXPECT_EQ(clip->channels, audio.channels());
    EXPECT_EQ(clip->frequency, audio.frequency());

    const std::vector<float> s = audio.samples(clip);
    // Samples are interleaved, one value per channel in each frame. Half a second at 44100 Hz in
    // stereo would be 22050 frames and 44100 values. Rounding makes up for the length being kept
    // in seconds.
    ASSERT_EQ(s.size(), std::size_t(std::llround(clip->length * clip->frequency)) * std::size_t(clip->channels));
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Wide bounds around half volume, as MP3 coding does not keep peaks exactly.
    EXPECT_GT(peak, 0.35f);
    EXPECT_LT(peak, 0.7f);
}

TEST_F(DesktopAudio, ABadFileGivesNoClipAndAClearError) {
    struct Case {
        std::string url;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {"file://" + kData + "/corrupt.mp3", "not a playable sound file"},
        {"file://" + kData + "/missing.mp3", "file not found"},
        {"https://example.org/a.mp3", "not a file address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto loading = audio.loadFile(c.url);
        // Refused addresses are reported through the same handle as failed files, so callers need
        // only one way to handle errors.
        ASSERT_TRUE(waitFor([&] { return loading->done(); }));
        EXPECT_FALSE(loading->clip());
        EXPECT_NE(loading->error().find(c.errorPart), std::string::npos) << loading->error();
    }
}

TEST_F(DesktopAudio, BuiltinClipsByNameAreCached) {
    auto clip = audio.builtinClip("tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "tone");
    EXPECT_EQ(audio.builtinClip("tone"), clip);
    EXPECT_FALSE(audio.builtinClip("nothing/here"));
    // Joined to kData, the name leads back to the same directory, so getting no clip shows that
    // the name is refused and not that a file is missing.
    EXPECT_FALSE(audio.builtinClip("../desktop/tone"));
}

TEST_F(DesktopAudio, SeveralPlayersPlayAtOnceAndKeepTheirState) {
    auto clip = audio.builtinClip("tone");
    ASSERT_TRUE(clip);
    auto a = audio.createPlayer("a");
    auto b = audio.createPlayer("b");
    EXPECT_FALSE(a->isPlaying());
    a->setClip(clip);
    b->setClip(clip);
    b->setLoop(true);
    a->play();
    b->play();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());

    a->pause();
    EXPECT_FALSE(a->isPlaying());
    // Pausing acts on one player only, though both share the clip.
    EXPECT_TRUE(b->isPlaying());
    a->unPause();
    EXPECT_TRUE(a->isPlaying());

    // Volume is limited to 1, so 2 is stored as 1.
    a->setVolume(2);
    EXPECT_FLOAT_EQ(a->volume(), 1);
    a->setMute(true);
    EXPECT_TRUE(a->mute());
    EXPECT_TRUE(a->isPlaying()) << "a muted player still plays";

    // The short clip ends by itself; the looping one goes on.
    EXPECT_TRUE(waitFor([&] { return !a->isPlaying(); }, 5));
    EXPECT_TRUE(b->isPlaying());
    b->stop();
    EXPECT_FALSE(b->isPlaying());

    // A player without a clip does nothing.
    auto c = audio.createPlayer("c");
    c->play();
    EXPECT_FALSE(c->isPlaying());
}

TEST_F(DesktopAudio, ManyPlayersGetTheirOwnChannels) {
    auto clip = audio.builtinClip("tone");
    ASSERT_TRUE(clip);
    std::vector<std::unique_ptr<platform::AudioPlayer>> players;
    // Well above the 8 channels SDL_mixer starts with, so more have to be allocated. Looping keeps
    // the early players from ending before the last has started.
    for (int i = 0; i < 40; ++i) {
        players.push_back(audio.createPlayer("p" + std::to_string(i)));
        players.back()->setClip(clip);
        players.back()->setLoop(true);
        players.back()->play();
    }
    for (auto& p : players) EXPECT_TRUE(p->isPlaying());
    players[3]->stop();
    EXPECT_FALSE(players[3]->isPlaying());
    EXPECT_TRUE(players[4]->isPlaying());
}

TEST_F(DesktopAudio, Pcm16BytesBecomeAClipWithTheSameSamples) {
    // Samples of the mixer's own format go through unchanged (up to 16-bit rounding).
    const int channels = audio.channels(), frequency = audio.frequency();
    std::vector<float> wave;
    // A tenth of a second within -0.5 to 0.5. The channel number shifts the phase, so swapped or
    // mixed channels would be noticed.
    for (int i = 0; i < frequency / 10; ++i)
        for (int c = 0; c < channels; ++c) wave.push_back(0.5f * std::sin(float(i) * 0.05f + float(c)));
    platform::Bytes bytes;
    for (float v : wave) {
        const auto s = std::int16_t(std::int32_t(v * 32767.f));
        bytes.push_back(std::uint8_t(s & 0xff));
        // Made unsigned before the shift so that a negative sample gives its plain high byte.
        bytes.push_back(std::uint8_t((std::uint16_t(s) >> 8) & 0xff));
    }
    auto clip = audio.clipFromPcm16(bytes, frequency, channels, "pcm");
    ASSERT_TRUE(clip) << clip.error();
    const auto back = audio.samples(*clip);
    ASSERT_EQ(back.size(), wave.size());
    // The odd step of 97 visits both channels of a stereo clip. The tolerance is about two steps
    // of a 16-bit sample, which covers the truncation above.
    for (std::size_t i = 0; i < wave.size(); i += 97) EXPECT_NEAR(back[i], wave[i], 1.0 / 16000) << i;
    EXPECT_EQ(audio.lastSamplesFormat(), std::make_pair(frequency, channels));

    EXPECT_FALSE(audio.clipFromPcm16({}, frequency, channels, "empty"));
    EXPECT_FALSE(audio.clipFromPcm16(bytes, frequency, 0, "no channels"));
}

// A 16-bit mono WAV file of `seconds` of a 440 Hz tone at half volume.
std::string writeTone(const std::string& path, double seconds, int rate) {
    const auto frames = std::uint32_t(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
    auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
    };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 for the rest of the header plus 2 per
    // frame. For 12 seconds at 8000 Hz that is 96000 frames and 192036.
    le(36 + frames * 2, 4);
    out << "WAVEfmt ";
    // In order: size of the format block, PCM, one channel, frames per second, bytes per second,
    // bytes per frame and bits per sample.
    le(16, 4), le(1, 2), le(1, 2), le(std::uint32_t(rate), 4), le(std::uint32_t(rate) * 2, 4), le(2, 2), le(16, 2);
    out << "data";
    le(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i)
        le(std::uint32_t(std::uint16_t(std::int16_t(16383 * std::sin(2 * M_PI * 440 * i / rate)))), 2);
    // The stream is flushed and closed on return, so the caller can open the file at once.
    return path;
}

float peakOf(const std::vector<float>& s) {
    // Also the result for an empty list.
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST_F(DesktopAudio, ALongTrackIsReadAsItPlays) {
    // 12 seconds is long enough to be streamed under the default limit.
    const std::string path = writeTone(::testing::TempDir() + "/long-tone.wav", 12, 8000);
    auto clip = load(path);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(SdlAudio::streamed(clip));
    EXPECT_NEAR(clip->length, 12, 0.01);
    EXPECT_EQ(clip->channels, audio.channels());
    EXPECT_EQ(clip->frequency, audio.frequency());

    // The samples, read through once, come in the mixer's rate and channels.
    const std::vector<float> s = audio.samples(clip);
    // The size counts every channel; 0.2 percent is allowed for the change of rate.
    EXPECT_NEAR(double(s.size()), 12.0 * audio.frequency() * audio.channels(), 0.002 * double(s.size()));
    EXPECT_NEAR(peakOf(s), 0.5f, 0.05f);

    // Players of the same track read it each their own way.
    auto a = audio.createPlayer("a");
    auto b = audio.createPlayer("b");
    a->setClip(clip);
    b->setClip(clip);
    b->setLoop(true);
    a->play();
    b->play();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    a->pause();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    a->unPause();
    EXPECT_TRUE(a->isPlaying());
    a->play();  // again from the start
    EXPECT_TRUE(a->isPlaying());
    a->stop();
    EXPECT_FALSE(a->isPlaying());
    // Stopping one player leaves the other's reading position alone, although both have the same
    // clip.
    EXPECT_TRUE(b->isPlaying());
}

TEST_F(DesktopAudio, AStreamedTrackSoundsAsTheDecodedOneAndEndsByItself) {
    auto whole = audio.decodeFile(kData + "/tone.mp3");
    ASSERT_TRUE(whole) << whole.error();
    ASSERT_FALSE(SdlAudio::streamed(*whole));
    // Has to come between the two decodes: the half-second tone is decoded whole under the default
    // limit and streamed once the limit is 0.1 seconds.
    audio.setStreamSeconds(0.1);
    auto streamed = audio.decodeFile(kData + "/tone.mp3");
    ASSERT_TRUE(streamed) << streamed.error();
    ASSERT_TRUE(SdlAudio::streamed(*streamed));
    EXPECT_NEAR((*streamed)->length, (*whole)->length, 0.06);
    // Reading the samples must not use up the streamed clip, as the players below still start it
    // from the beginning.
    const std::vector<float> a = audio.samples(*whole), b = audio.samples(*streamed);
    EXPECT_NEAR(double(b.size()), double(a.size()), 0.06 * double(a.size()));
    EXPECT_NEAR(peakOf(b), peakOf(a), 0.05f);

    auto once = audio.createPlayer("once");
    auto looping = audio.createPlayer("looping");
    once->setClip(*streamed);
    looping->setClip(*streamed);
    looping->setLoop(true);
    once->play();
    looping->play();
    EXPECT_TRUE(once->isPlaying());
    // The end of the stream has to be noticed by the player that reached it, while the looping one
    // starts over.
    EXPECT_TRUE(waitFor([&] { return !once->isPlaying(); }, 5));
    EXPECT_TRUE(looping->isPlaying());
    once->play();
    EXPECT_TRUE(once->isPlaying()) << "an ended track plays again";
}

}  // namespace
}  // namespace quorane::backend
#endif
