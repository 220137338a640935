// The sound handed to the background music service: 16-bit signed samples, low byte first.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "calm/music_player.h"

namespace quorane {
namespace {

TEST(MusicPlayerSamples, EachSampleBecomesTwoBytesTruncatedAndClampedNotWrapped) {
    struct Case {
        float sample;
        std::int16_t value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-1.f, -32767},
        {-0.5f, -16383},
        {0.f, 0},
        {0.5f, 16383},
        {1.f, 32767},
        // Out of range: held at the limit, where wrapping to the low 16 bits would flip the sign.
        {1.5f, 32767},
        {2.f, 32767},
        {-1.25f, -32767},
        {-3.f, -32767},
        {inf, 32767},
        {-inf, -32767},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        const platform::Bytes b = MusicPlayer::toPcm16({c.sample});
        ASSERT_EQ(b.size(), 2u) << c.sample;
        const auto got = static_cast<std::int16_t>(std::uint16_t(b[0] | (b[1] << 8)));
        EXPECT_EQ(got, c.value) << c.sample;
    }
}

TEST(MusicPlayerSamples, ChannelsStayInterleavedInTheirOrder) {
    // Left, right, left, right: 1, -1, 0.5, -0.5.
    const platform::Bytes b = MusicPlayer::toPcm16({1.f, -1.f, 0.5f, -0.5f});
    const platform::Bytes want = {0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x3F, 0x01, 0xC0};
    EXPECT_EQ(b, want);
}

}  // namespace
}  // namespace quorane
