#pragma once
// Local date-times and time spans as the record files keep them: 100-nanosecond ticks.
// A DateTime counts ticks since 0001-01-01 00:00 (proleptic Gregorian) and carries a kind
// (unspecified, UTC or local), exactly as the binary record format stores it.
#include <cstdint>
#include <optional>
#include <string>

namespace quorane {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

struct TimeSpan {
    std::int64_t ticks = 0;

    static TimeSpan fromSeconds(double s);
    static TimeSpan fromMinutes(double m) { return fromSeconds(m * 60.0); }
    static TimeSpan fromHours(double h) { return fromSeconds(h * 3600.0); }
    double totalSeconds() const { return double(ticks) / double(kTicksPerSecond); }
    double totalMinutes() const { return totalSeconds() / 60.0; }
    double totalHours() const { return totalSeconds() / 3600.0; }
    // Components of the span, truncated toward zero like a clock display.
    int hours() const { return int((ticks / kTicksPerHour) % 24); }
    int minutes() const { return int((ticks / kTicksPerMinute) % 60); }
    int seconds() const { return int((ticks / kTicksPerSecond) % 60); }
    int days() const { return int(ticks / kTicksPerDay); }

    friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return {a.ticks + b.ticks}; }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return {a.ticks - b.ticks}; }
    friend auto operator<=>(TimeSpan a, TimeSpan b) = default;
};

// Running totals that stop at the largest (or smallest) value their type holds instead of wrapping.
TimeSpan saturatingAdd(TimeSpan a, TimeSpan b);
std::int32_t saturatingAdd(std::int32_t a, std::int64_t b);

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct CivilTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t subTicks = 0;  // ticks below one second
};

struct DateTime {
    std::int64_t ticks = 0;  // 0 is the earliest representable date
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime fromCivil(const CivilTime& c, DateTimeKind kind = DateTimeKind::Local);
    static DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return fromCivil({y, mo, d, h, mi, s, 0}, DateTimeKind::Local);
    }
    // Parses "YYYY-MM-DDTHH:MM:SS" with an optional fraction ".fffffff".
    static std::optional<DateTime> parseIso(const std::string& text, DateTimeKind kind = DateTimeKind::Local);

    CivilTime civil() const;
    int year() const { return civil().year; }
    int month() const { return civil().month; }
    int day() const { return civil().day; }
    int hour() const { return civil().hour; }
    int minute() const { return civil().minute; }
    int second() const { return civil().second; }
    int dayOfYear() const;
    int dayOfWeek() const;  // 0 Sunday .. 6 Saturday
    DateTime date() const { return {ticks - ticks % kTicksPerDay, kind}; }  // midnight of the same day

    DateTime addSeconds(double s) const { return {ticks + TimeSpan::fromSeconds(s).ticks, kind}; }
    DateTime addHours(double h) const { return addSeconds(h * 3600.0); }
    DateTime addDays(double d) const { return addSeconds(d * 86400.0); }

    // "YYYY-MM-DDTHH:MM:SS.fffffff"
    std::string iso() const;
    // A small strftime-like formatter for the app's patterns: dd, MM, yyyy, HH, H, mm, ss.
    std::string format(const std::string& pattern) const;

    friend TimeSpan operator-(DateTime a, DateTime b) { return {a.ticks - b.ticks}; }
    friend DateTime operator+(DateTime a, TimeSpan b) { return {a.ticks + b.ticks, a.kind}; }
    // Comparison is by ticks only, whatever the kind, as the record format's readers do.
    friend bool operator==(DateTime a, DateTime b) { return a.ticks == b.ticks; }
    friend auto operator<=>(DateTime a, DateTime b) { return a.ticks <=> b.ticks; }
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

}  // namespace quorane
