#pragma once
// vCalendar 1.0 repetition rules ("D1 #0", "W1 MO TH #0", "MD1 15 #0",
// "YM1 6 #0") to and from a memo's reminder cycle. A memo reminds every
// day, week (on some weekdays), month or year from its start date to its
// end date: a rule's end (a date, or a count turned into the date of the
// last time) becomes that end date. A rule that skips or repeats by
// position in the month cannot be held, and is named so.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/VCalendar.h"

namespace korven::store {

struct MemoRepeat {
    std::uint16_t cycle = 0;  // store/MemoCycle.h
    std::uint8_t weekdays = 0;  // bit 0 Sunday .. bit 6 Saturday
};

enum class RepeatProblem {
    None,
    CannotHold,  // an interval, a position in the month, several days of a month or year
    Ends,  // a count whose last time is no date on the calendar
};

struct RepeatReading {
    MemoRepeat repeat;
    std::optional<CalendarTime> lastDay;  // the day of the last time, when the rule ends
    RepeatProblem problem = RepeatProblem::None;
};

// The day of the count-th time (1 the start itself) of a repetition from
// start; nullopt when it is no date on the calendar.
std::optional<CalendarTime> lastOccurrence(const MemoRepeat& repeat, const CalendarTime& start, long count);

// The rule of an event that starts at start (its weekday, day and month
// are the rule's defaults). "#1", or an end no later than the start, is a
// single reminder; "#0" and no end repeat for ever.
RepeatReading readVcsRepeat(std::string_view rule, const CalendarTime& start);

// The rule of a memo's cycle; empty for once and no reminder.
std::string vcsRepeatRule(const MemoRepeat& repeat);

// 0 Sunday .. 6 Saturday.
int weekdayOf(const CalendarTime& day);

}  // namespace korven::store
