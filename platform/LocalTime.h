#pragma once
// Local wall-clock time with milliseconds, as the log stamps and the
// time-stamped log names carry it.
#include <string>

namespace korven::platform {

struct LocalTime {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime localNow();

// "[2016-03-02 09:05:03:007]"
std::string logStamp(const LocalTime& time);

} // namespace korven::platform
