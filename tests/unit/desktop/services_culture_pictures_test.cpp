// Pictures (PNG and JPEG through stb) and culture data (ICU) as the desktop app uses them.
#if defined(QUORANE_HAS_DESKTOP)
#include <cstdlib>

#include <gtest/gtest.h>

#include "backends/common/icu_culture.h"
#include "backends/common/stb_pictures.h"

namespace quorane::backend {
namespace {

// Encodes and decodes generated pictures with StbPictures and checks month names, number grouping,
// sorting and upper case with IcuCulture. The pictures come from this gradient, where red grows
// with x and green with y, so a shifted or flipped image is noticed: at width 37, column 18 has
// red 18 * 255 / 36 = 127. Width and height must be at least 2, because the code divides by one
// less than each.
platform::Picture gradient(int w, int h) {
    auto p = platform::Picture::blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = {std::uint8_t(x * 255 / (w - 1)), std::uint8_t(y * 255 / (h - 1)), 128, 255};
    return p;
}

TEST(DesktopPictures, PngRoundTripKeepsEveryPixel) {
    StbPictures pictures;
    auto p = gradient(37, 21);
    // The gradient is opaque throughout, so one translucent pixel is added to test the alpha
    // channel.
    p.at(3, 4) = {10, 20, 30, 40};  // alpha survives too
    auto png = pictures.encodePng(p);
    ASSERT_TRUE(png) << png.error();
    auto back = pictures.decode(*png);
    ASSERT_TRUE(back) << back.error();
    // The size is settled first because the loop reads both pictures at the same positions.
    ASSERT_EQ(back->width, 37);
    ASSERT_EQ(back->height, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            const auto a = p.at(x, y), b = back->at(x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << x << "," << y;
        }
}

TEST(DesktopPictures, JpegRoundTripIsClose) {
    StbPictures pictures;
    const auto p = gradient(64, 48);
    auto jpeg = pictures.encodeJpeg(p, 95);
    ASSERT_TRUE(jpeg) << jpeg.error();
    ASSERT_GE(jpeg->size(), 3u);
    // FF D8 is the marker that opens every JPEG file.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    auto back = pictures.decode(*jpeg);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->width, 64);
    ASSERT_EQ(back->height, 48);
    // JPEG is lossy, so the largest difference in any colour channel is kept and compared with a
    // limit at the end.
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto a = p.at(x, y), b = back->at(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            // JPEG stores no alpha, so decoded pixels must come out opaque.
            ASSERT_EQ(b.a, 255);
        }
    EXPECT_LE(worst, 12);
}

TEST(DesktopPictures, BytesThatAreNoPictureAreRefused) {
    StbPictures pictures;
    EXPECT_FALSE(pictures.decode({}));
    EXPECT_FALSE(pictures.decode({'G', 'I', 'F', '8', '9', 'a', 0, 0}));
    // Half of a valid PNG still starts with the right signature, so the decoder has to notice the
    // missing data and not just the file type.
    platform::Bytes truncated = *pictures.encodePng(gradient(8, 8));
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(pictures.decode(truncated));
}

TEST(DesktopCulture, MonthNamesAndGroupedNumbers) {
    IcuCulture culture("pt-BR");
    EXPECT_EQ(culture.monthName("pt-BR", 1), "janeiro");
    EXPECT_EQ(culture.monthName("pt-BR", 3), "março");
    EXPECT_EQ(culture.monthName("pt-BR", 12), "dezembro");
    // monthName goes by the culture passed in the call, not by the one given to the constructor.
    EXPECT_EQ(culture.monthName("en-US", 1), "January");
    // Months count from 1 to 12; a number past the end gives an empty string, not an error.
    EXPECT_EQ(culture.monthName("pt-BR", 13), "");

    struct Case {
        const char* culture;
        double value;
        const char* text;
    };
    // No decimals are kept and the value is rounded: 1234.6 becomes 1235, written "1.235" in
    // pt-BR, where the dot groups thousands.
    const Case cases[] = {
        {"pt-BR", 1234, "1.234"},   {"pt-BR", 1234567, "1.234.567"}, {"pt-BR", 12, "12"},
        {"pt-BR", 1234.6, "1.235"}, {"en-US", 1234, "1,234"},        {"en-US", 1234567, "1,234,567"},
    };
    for (const Case& c : cases) {
        // formatN0 takes no culture argument, so the culture has to be switched before each call.
        culture.setName(c.culture);
        EXPECT_EQ(culture.formatN0(c.value), c.text) << c.culture << " " << c.value;
    }
}

TEST(DesktopCulture, LinguisticComparisonAndUpperCase) {
    IcuCulture culture("pt-BR");
    // In UTF-8, á starts with byte C3, which is above b, so a plain byte comparison would put
    // these words the other way round.
    EXPECT_LT(culture.compare("água", "banana"), 0);  // accents do not sort after z
    // Words that differ only in case put the lower-case one first, the opposite of byte order.
    EXPECT_LT(culture.compare("abacaxi", "Abacaxi"), 0);
    EXPECT_EQ(culture.compare("ação", "ação"), 0);
    // Letters of more than one byte must change case too, not just the ASCII ones.
    EXPECT_EQ(culture.toUpper("oração"), "ORAÇÃO");
}

}  // namespace
}  // namespace quorane::backend
#endif
