#pragma once
// One calendar memo as it crosses the memo component and as the store keeps
// it. Dates and times are local time. Byte layout is fixed.
#include <cstddef>
#include <cstdint>

namespace korven {

struct MemoEntry {
    std::uint8_t componentReserved[8];
    std::uint16_t location;      // 1 computer, 2 card memory
    std::uint8_t reserved10[6];
    std::uint16_t cycle;         // 1 once .. 5 yearly, 6 no reminder
    std::uint16_t alarmYear;
    std::uint8_t alarmMonth;
    std::uint8_t alarmDay;
    std::uint8_t alarmHour;
    std::uint8_t alarmMinute;
    std::uint16_t startYear;
    std::uint8_t startMonth;
    std::uint8_t startDay;
    std::uint8_t startHour;      // set by vCalendar import, else 0
    std::uint8_t startMinute;
    std::uint16_t endYear;
    std::uint8_t endMonth;
    std::uint8_t endDay;
    std::uint8_t endHour;
    std::uint8_t endMinute;
    std::uint8_t weekdays;       // bit 0 Sunday .. bit 6 Saturday
    std::uint8_t reserved37[7];
    std::uint32_t fromEditor;    // 1 when written by the memo editor
    std::uint32_t wideText;      // 1 when the title holds a char above U+00FF
    char16_t title[52];          // at most 51 characters
};
static_assert(sizeof(MemoEntry) == 156);
static_assert(offsetof(MemoEntry, location) == 8);
static_assert(offsetof(MemoEntry, cycle) == 16);
static_assert(offsetof(MemoEntry, alarmYear) == 18);
static_assert(offsetof(MemoEntry, alarmMonth) == 20);
static_assert(offsetof(MemoEntry, alarmMinute) == 23);
static_assert(offsetof(MemoEntry, startYear) == 24);
static_assert(offsetof(MemoEntry, startHour) == 28);
static_assert(offsetof(MemoEntry, endYear) == 30);
static_assert(offsetof(MemoEntry, endHour) == 34);
static_assert(offsetof(MemoEntry, weekdays) == 36);
static_assert(offsetof(MemoEntry, fromEditor) == 44);
static_assert(offsetof(MemoEntry, wideText) == 48);
static_assert(offsetof(MemoEntry, title) == 52);

} // namespace korven
