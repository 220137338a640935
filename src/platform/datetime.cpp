/*
 * Converts between tick counts and calendar fields, and between those and text. Two inverse
 * helpers map a civil date to a day number and back; fromCivil and civil add and split off the
 * time of day around them. Parsing checks its fields before going through fromCivil, while iso,
 * format and dayOfYear start from civil. The span and total helpers clamp to the range of their
 * type instead of overflowing.
 */
#include "platform/datetime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

namespace quorane {
namespace {

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // Howard Hinnant's algorithm, shifted so that 0001-01-01 is day 0.
    y -= m <= 2;
    // Years are counted from March here, which puts the leap day last. Subtracting 399 first makes
    // the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day within the March-based year: 1 March gives 0, 1 April 31 and 1 January 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t unixDays = era * 146097 + std::int64_t(doe) - 719468;
    // For 0001-01-01 the era is 0 and doe is 306, so unixDays is -719162 and the result 0.
    return unixDays + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

void civilFromDays(std::int64_t days, int& y, int& m, int& d) {
    std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out leap days before dividing by 365. The last one keeps day 146096,
    // the final day of an era, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // Values 10 and 11 of mp are January and February, which belong to the next civil year; the
    // line below adds it.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
}

}  // namespace

// A span beyond what ticks can hold stands at the largest (or smallest) one; not-a-number is no time.
TimeSpan TimeSpan::fromSeconds(double s) {
    const double ticks = s * double(kTicksPerSecond);
    if (std::isnan(ticks)) return {0};
    // The largest int64 has no exact double, so the limits are compared with 2^63 before llround,
    // whose result would be unspecified beyond them.
    constexpr double kLimit = 9223372036854775807.0;  // 2^63, just past the largest tick count
    if (ticks >= kLimit) return {std::numeric_limits<std::int64_t>::max()};
    if (ticks <= -kLimit) return {std::numeric_limits<std::int64_t>::min()};
    return {std::int64_t(std::llround(ticks))};
}

TimeSpan saturatingAdd(TimeSpan a, TimeSpan b) {
    std::int64_t sum = 0;
    // A sum overflows only when both terms have the same sign, so the sign of b tells which end
    // was passed.
    if (__builtin_add_overflow(a.ticks, b.ticks, &sum))
        return {b.ticks > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min()};
    return {sum};
}

std::int32_t saturatingAdd(std::int32_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // Saturates in 64 bits first, then clamps to 32: 2147483647 plus 1 stays 2147483647.
    if (__builtin_add_overflow(std::int64_t(a), b, &sum)) sum = b > 0 ? INT64_MAX : INT64_MIN;
    return std::int32_t(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 counts on from the given year: 13 is January of the next one, 0 December of
    // the one before.
    const int index = ((m - 1) % 12 + 12) % 12;
    // The division is exact. Month 14 of 2023 has index 1 and moves to 2024, giving 29.
    y += (m - 1 - index) / 12;
    if (index == 1 && isLeapYear(y)) return 29;
    return table[index];
}

DateTime DateTime::fromCivil(const CivilTime& c, DateTimeKind kind) {
    const std::int64_t days = daysFromCivil(c.year, c.month, c.day);
    return {days * kTicksPerDay + c.hour * kTicksPerHour + c.minute * kTicksPerMinute + c.second * kTicksPerSecond +
                c.subTicks,
            kind};
}

CivilTime DateTime::civil() const {
    CivilTime c;
    const std::int64_t days = ticks / kTicksPerDay;
    std::int64_t rest = ticks % kTicksPerDay;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = int(rest / kTicksPerHour);
    rest %= kTicksPerHour;
    c.minute = int(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    c.second = int(rest / kTicksPerSecond);
    c.subTicks = rest % kTicksPerSecond;
    return c;
}

int DateTime::dayOfYear() const {
    const CivilTime c = civil();
    // 1 March is day 61 in 2024 and day 60 in 2023.
    return int(daysFromCivil(c.year, c.month, c.day) - daysFromCivil(c.year, 1, 1)) + 1;
}

int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return int((ticks / kTicksPerDay + 1) % 7);
}

std::optional<DateTime> DateTime::parseIso(const std::string& text, DateTimeKind kind) {
    CivilTime c;
    char frac[16] = {0};
    const int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%15[0-9]", &c.year, &c.month, &c.day, &c.hour,
                              &c.minute, &c.second, frac);
    // Six fields mean no fraction and seven mean one; with fewer, only a ten-character date is
    // accepted, read as midnight.
    if (n < 6) {
        if (std::sscanf(text.c_str(), "%d-%d-%d", &c.year, &c.month, &c.day) != 3 || text.size() != 10)
            return std::nullopt;
        c.hour = c.minute = c.second = 0;
    }
    // The month is checked before daysInMonth uses it; 29 February 2023 is refused.
    if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 ||
        c.second < 0 || c.second > 59)
        return std::nullopt;
    if (n == 7) {
        std::string f(frac);
        // Padding on the right turns the digits into ticks: ".5" becomes 5000000, half a second.
        f.resize(7, '0');
        c.subTicks = std::stoll(f);
    }
    return fromCivil(c, kind);
}

std::string DateTime::iso() const {
    const CivilTime c = civil();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, static_cast<long long>(c.subTicks));
    return buf;
}

std::string DateTime::format(const std::string& pattern) const {
    const CivilTime c = civil();
    std::string out;
    char buf[16];
    for (size_t i = 0; i < pattern.size();) {
        // "HH" is tested before "H", which would otherwise match each of its letters. Characters
        // that start no token are copied, so "dd/MM H:mm" can give "03/02 9:05".
        auto starts = [&](const char* token) { return pattern.compare(i, std::char_traits<char>::length(token), token) == 0; };
        if (starts("yyyy")) { std::snprintf(buf, sizeof buf, "%04d", c.year); out += buf; i += 4; }
        else if (starts("dd")) { std::snprintf(buf, sizeof buf, "%02d", c.day); out += buf; i += 2; }
        else if (starts("MM")) { std::snprintf(buf, sizeof buf, "%02d", c.month); out += buf; i += 2; }
        else if (starts("HH")) { std::snprintf(buf, sizeof buf, "%02d", c.hour); out += buf; i += 2; }
        else if (starts("mm")) { std::snprintf(buf, sizeof buf, "%02d", c.minute); out += buf; i += 2; }
        else if (starts("ss")) { std::snprintf(buf, sizeof buf, "%02d", c.second); out += buf; i += 2; }
        else if (starts("H")) { out += std::to_string(c.hour); i += 1; }
        else { out += pattern[i]; i += 1; }
    }
    return out;
}

}  // namespace quorane
