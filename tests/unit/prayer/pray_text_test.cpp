// The texts of the prayer screen: the clock, the record, the volume, the listed name of a device sound and the
// name a picked file is imported under.
#include <gtest/gtest.h>

#include "prayer/pray.h"

namespace quorane {
namespace {

// Runs the text functions of Pray over tables of inputs and compares exact strings, with no app or
// scene started. Spans are built from hours, minutes and seconds. A failing row prints its input,
// so it can be told from its neighbours.
TimeSpan hms(int h, int m, int s) { return TimeSpan::fromSeconds(h * 3600.0 + m * 60.0 + s); }

// Fractions of a second are cut, not rounded: 59.999 s stays 00:59. The hours part appears from
// one hour on.
TEST(PrayText, Clock) {
    struct Case {
        TimeSpan span;
        const char* text;
    } cases[] = {
        {hms(0, 0, 0), "00:00"},
        {TimeSpan::fromSeconds(59.999), "00:59"},
        {hms(0, 59, 59), "59:59"},
        {hms(1, 0, 0), "01:00:00"},
        {hms(12, 3, 4), "12:03:04"},
        {hms(25, 0, 1), "25:00:01"},  // past a day the hours go on counting
    };
    for (const Case& c : cases) EXPECT_EQ(Pray::clockText(c.span), c.text) << c.span.ticks;
}

// Seconds below a minute, whole minutes below an hour, then hours and minutes, where the minutes
// are not padded: 1:05 gives 01h5.
TEST(PrayText, Record) {
    struct Case {
        TimeSpan span;
        const char* text;
    } cases[] = {
        {hms(0, 0, 0), "0s"},
        {hms(0, 0, 45), "45s"},
        {hms(0, 1, 0), "1 min"},
        {hms(0, 12, 59), "12 min"},
        {hms(1, 5, 0), "01h5"},
        {hms(2, 30, 10), "02h30"},
        {hms(24, 10, 0), "24h10"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pray::recordText(c.span), c.text) << c.span.ticks;
}

// 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to the even number,
// 12 and 38.
TEST(PrayText, Volume) {
    struct Case {
        float volume;
        const char* text;
    } cases[] = {
        {1.f, "100%"}, {0.9f, "90%"}, {0.7f, "70%"}, {0.f, "0%"}, {0.125f, "12%"}, {0.375f, "38%"}, {0.004f, "0%"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pray::volumeText(c.volume), c.text) << c.volume;
}

// The ".mp3" goes, another extension stays, and the rest is cut at 15 characters.
TEST(PrayText, ExplorerName) {
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"hino.mp3", "hino"},
        {"Cantico de louvor ao amanhecer.mp3", "Cantico de louv"},
        {"a.mp3.mp3", "a"},
        {"louvor.ogg", "louvor.ogg"},
        {"Canção da manhã e da noite.mp3", "Canção da manhã"},  // characters, not bytes
        {"exatamente15car.mp3", "exatamente15car"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pray::explorerName(c.file), c.name) << c.file;
}

TEST(PrayText, ImportNameIsAPlainFileName) {
    EXPECT_EQ(Pray::importName("/storage/emulated/0/Music/hino.mp3"), "hino.mp3");
    EXPECT_EQ(Pray::importName("hino.mp3"), "hino.mp3");
    EXPECT_EQ(Pray::importName("/sdcard/..hidden.mp3"), "..hidden.mp3");
    // The explicit length 7 keeps the zero byte; built from the bare literal the string would end
    // at "a".
    const std::string bad[] = {"", "/sdcard/", "/sdcard/..", "/sdcard/.", "..", std::string("a\0b.mp3", 7)};
    for (const std::string& b : bad)
        EXPECT_EQ(Pray::importName(b), std::nullopt) << b;
}

}  // namespace
}  // namespace quorane
