#include "backends/common/local_clock.h"

#include <time.h>

#include <algorithm>
#include <ctime>

namespace quorane::backend {

DateTime LocalClock::now() const {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    const std::time_t secs = ts.tv_sec;
    ::localtime_r(&secs, &tm);
    CivilTime c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = std::min(tm.tm_sec, 59);  // a leap second reads as the last second of its minute
    c.subTicks = ts.tv_nsec / 100;
    return DateTime::fromCivil(c, DateTimeKind::Local);
}

}  // namespace quorane::backend
