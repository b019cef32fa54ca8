#pragma once
// iCalendar exchange of memos: VEVENT and VTODO read as memos (times with a
// time zone, in UTC or floating, all turned into the computer's local time;
// an alarm and a simple repetition rule kept as the memo's reminder), and
// memos written as one calendar of events. Pure but for the time zones.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/MemoEntry.h"
#include "store/LineSource.h"

namespace korven::store {

enum class IcsProblem {
    NotCalendar,  // the file does not start with BEGIN:VCALENDAR
    NoEvent,  // no VEVENT or VTODO in it
    NoStart,  // an event without DTSTART (a to-do without DTSTART and DUE)
    BadTime,  // a time that is no date on the calendar
    UnknownZone,  // a TZID neither the zone database nor Windows names know
    BadText,  // a text that is no UTF-8
    Recurring,  // a repetition rule a memo's reminder cannot follow
    RecurrenceEnds,  // a count whose last time is no date on the calendar
    Unclosed,  // the file ends inside the object begun on the line
};

struct IcsRefusal {
    int item = 0;  // 1-based position among the file's events and to-dos; 0 the file
    IcsProblem problem = IcsProblem::NotCalendar;
    std::string detail;  // the zone name of UnknownZone
    int line = 0;  // 1-based: where the item (or the problem) begins; 0 unknown
};

struct IcsFile {
    std::vector<MemoEntry> memos;  // computer memos
    std::vector<IcsRefusal> refused;
};

IcsFile readICalendar(std::string_view bytes);

// Where the memos and refusals of a file go, one at a time, in file order.
struct IcsSink {
    std::function<void(const MemoEntry&)> memo;
    std::function<void(IcsRefusal&&)> refused;
};
// The same reading as a stream: only the event being read is held,
// whatever the file's size.
void readICalendar(LineSource& lines, const IcsSink& sink);

// One VCALENDAR with a VEVENT per memo, times in UTC. stamp is the DTSTAMP
// of every event ("YYYYMMDDTHHMMSSZ").
std::string writeICalendar(const std::vector<MemoEntry>& memos, std::string_view stamp);

}  // namespace korven::store
