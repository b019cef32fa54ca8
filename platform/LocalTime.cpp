/*
 * Reads the system clock as local calendar fields with milliseconds and formats such a value as
 * the bracketed stamp.
 */
#include "platform/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace korven::platform {

LocalTime localNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    // tm counts years from 1900 and months from 0, hence the offsets; 7,900,000 ns is cut to 7 ms.
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     int(now.tv_nsec / 1000000)};
}

std::string logStamp(const LocalTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "[%04d-%02d-%02d %02d:%02d:%02d:%03d]", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return buffer;
}

} // namespace korven::platform
