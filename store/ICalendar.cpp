/*
 * Converts between iCalendar text and memos. Reading goes line by line: the lines of one VEVENT or
 * VTODO are gathered in an Item, and at its END memoOf turns them into a memo, using timeOf,
 * durationMinutes and cycleOf for the parts. The sink gets either that memo or a refusal with its
 * problem and line, and reading goes on with the next event. Writing builds one VEVENT per memo,
 * with an alarm whose ACTION tells the reader whether the memo reminds at all.
 */
#include "store/ICalendar.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

#include "platform/CodePage.h"
#include "store/ContentLines.h"
#include "store/FixedText.h"
#include "store/MemoCycle.h"
#include "store/MemoExchange.h"
#include "store/UnicodeRules.h"
#include "store/VCalendar.h"
#include "store/VcsRepeat.h"

namespace korven::store {
namespace {

// Returned inside an optional, where nullopt means success. detail is filled for an unknown zone,
// with the zone's name as the file wrote it.
struct Failure {
    IcsProblem problem;
    std::string detail;
};

std::optional<std::u16string> zoneNamed(const std::string& name) {
    // A zone id, or a Windows name as Outlook writes it ("W. Europe Standard Time").
    if (auto zone = knownZone(platform::fromUtf8(name))) return zone;
    // Some programs prefix the zone database's name ("/mozilla.org/20050126_1/Europe/Berlin").
    const std::size_t area = name.rfind('/', name.rfind('/') == std::string::npos ? 0 : name.rfind('/') - 1);
    // area is the last slash but one, so the prefixed example leaves "Europe/Berlin". A name with
    // no slash, or with its only slash further in, has no area and stays unknown.
    if (area != std::string::npos && area + 1 < name.size())
        return knownZone(platform::fromUtf8(name.substr(area + 1)));
    return std::nullopt;
}

// The final Z marks the time as UTC, which lets timeOf pass it back through parseVcsTime.
std::string utcText(const std::tm& tm) {
    char b[96];
    std::snprintf(b, sizeof b, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return b;
}

// A time property's value as the computer's local time.
std::optional<Failure> timeOf(const ContentLine& line, CalendarTime& out) {
    const std::vector<std::string> zone = line.param("TZID", false);
    const std::string value = line.value;
    // Only a clock time without Z needs its TZID: "20240131T090000" has 15 characters and
    // "20240131T0900" has 13. A UTC time or a bare date goes straight to parseVcsTime, even when a
    // TZID is given.
    const bool floatingClock = value.size() == 15 || value.size() == 13;  // with "T", no "Z"
    if (zone.empty() || !floatingClock) {
        if (!parseVcsTime(value, out)) return Failure{IcsProblem::BadTime, {}};
        return std::nullopt;
    }
    CalendarTime wall;
    if (!parseVcsTime(value, wall)) return Failure{IcsProblem::BadTime, {}};
    const std::optional<std::u16string> tz = zoneNamed(zone.front());
    if (!tz) return Failure{IcsProblem::UnknownZone, zone.front()};
    // The wall time is read in the named zone, turned into UTC seconds, written as UTC text and
    // parsed again, so the step to local time stays in parseVcsTime. Seconds of the wall time are
    // dropped here.
    const std::optional<std::int64_t> seconds =
        zoneTimeToUtc(*tz, {wall.year, wall.month, wall.day, wall.hour, wall.minute});
    if (!seconds) return Failure{IcsProblem::BadTime, {}};
    const std::time_t when = static_cast<std::time_t>(*seconds);
    std::tm utc{};
    if (!::gmtime_r(&when, &utc) || !parseVcsTime(utcText(utc), out)) return Failure{IcsProblem::BadTime, {}};
    return std::nullopt;
}

// "[+-]P[nW][nD][T[nH][nM][nS]]" in minutes.
std::optional<long> durationMinutes(std::string_view s) {
    long sign = 1;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        sign = s.front() == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() != 'P') return std::nullopt;
    s.remove_prefix(1);
    long minutes = 0, n = 0;
    bool digits = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            // Checked before the next digit is added, so n never exceeds 10000009 and a long run
            // of digits is refused before it can overflow.
            if (n > 1000000) return std::nullopt;
            n = n * 10 + (c - '0');
            digits = true;
            continue;
        }
        if (c == 'T') continue;
        if (!digits) return std::nullopt;
        // Each unit adds to the total and clears n for the next number: "P1DT2H" gives 1440 + 120
        // = 1560, and "-PT15M" gives -15. Seconds are accepted but add nothing, as a memo time has
        // no seconds.
        if (c == 'W') minutes += n * 7 * 24 * 60;
        else if (c == 'D') minutes += n * 24 * 60;
        else if (c == 'H') minutes += n * 60;
        else if (c == 'M') minutes += n;
        else if (c != 'S') return std::nullopt;
        n = 0;
        digits = false;
    }
    return sign * minutes;
}

// Calculates on the clock time as if it were UTC, so a daylight saving change in between does not
// shift the result.
CalendarTime plusMinutes(const CalendarTime& t, long minutes) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    // Division and remainder both round towards zero, so days and minutes carry the same sign and
    // add up exactly. timegm accepts values out of range: 00:10 less 15 minutes is minute -5,
    // which becomes 23:55 of the day before.
    tm.tm_min = static_cast<int>(t.minute + minutes % (24L * 60));
    tm.tm_mday += static_cast<int>(minutes / (24L * 60));
    const std::time_t when = ::timegm(&tm);
    std::tm out{};
    ::gmtime_r(&when, &out);
    return {std::uint16_t(out.tm_year + 1900), std::uint8_t(out.tm_mon + 1), std::uint8_t(out.tm_mday),
            std::uint8_t(out.tm_hour), std::uint8_t(out.tm_min)};
}

// The position is the bit number in the weekday mask, Sunday being bit 0. cycleOf and
// writeICalendar both depend on this order.
constexpr const char* kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Gives at least one part: an empty text yields one empty part. The parts are views into s, whose
// text must outlive them.
std::vector<std::string_view> split(std::string_view s, char c) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = s.find(c);
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

// weekdays is a mask in the order of kDays and is filled only for a weekly cycle.
struct Cycle {
    std::uint16_t cycle = kCycleNone;
    std::uint8_t weekdays = 0;
    std::optional<CalendarTime> lastDay;  // of a rule that ends
};

bool earlier(const CalendarTime& a, const CalendarTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute) < std::tie(b.year, b.month, b.day, b.hour, b.minute);
}

// The memo's reminder cycle of an RRULE: every day, week (on some
// weekdays), month or year, without end. A rule that skips (INTERVAL) or
// repeats within a day has no memo cycle; one that stops after a count or
// a date is a failure of its own, a rule of one time is a single reminder.
std::variant<Cycle, IcsProblem> cycleOf(std::string_view rule, const CalendarTime& start) {
    Cycle c;
    bool once = false;
    long count = 0;
    std::optional<CalendarTime> until;
    std::string_view byDay;
    // Kept in a variable of its own because the parts, and byDay after the loop, are views into
    // it.
    const std::string upper = upperAscii(rule);
    for (std::string_view part : split(upper, ';')) {
        const std::size_t eq = part.find('=');
        const std::string_view key = part.substr(0, eq),
                               value = eq == std::string_view::npos ? "" : part.substr(eq + 1);
        if (key == "FREQ") {
            if (value == "DAILY") c.cycle = kCycleDaily;
            else if (value == "WEEKLY") c.cycle = kCycleWeekly;
            else if (value == "MONTHLY") c.cycle = kCycleMonthly;
            else if (value == "YEARLY") c.cycle = kCycleYearly;
            else return IcsProblem::Recurring;
        } else if (key == "INTERVAL") {
            if (value != "1") return IcsProblem::Recurring;
        } else if (key == "BYDAY") {
            byDay = value;
        } else if (key == "COUNT") {
            // At most six digits are let through, so stol can neither throw nor overflow.
            if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string_view::npos)
                return IcsProblem::Recurring;
            count = std::stol(std::string(value));
            // Only noted here, since the parts come in any order and a later one may still refuse
            // the rule. An UNTIL that is not after the start is treated the same way.
            if (count <= 1) once = true;
        } else if (key == "UNTIL") {
            CalendarTime t;
            if (!parseVcsTime(value, t)) return IcsProblem::BadTime;
            if (earlier(start, t)) until = t;
            else once = true;
        }
    }
    // Tested before once, so a rule without FREQ is refused even when its COUNT is 1.
    if (c.cycle == kCycleNone) return IcsProblem::Recurring;
    if (once) return Cycle{kCycleOnce, 0, std::nullopt};
    if (c.cycle == kCycleWeekly) {
        // "MO,WE" sets bits 1 and 3, giving 10. Without BYDAY the single empty part matches no
        // day, and the weekday of the start is used instead.
        for (std::string_view day : split(byDay, ','))
            for (int d = 0; d < 7; ++d)
                if (day == kDays[d]) c.weekdays |= std::uint8_t(1u << d);
        if (c.weekdays == 0) c.weekdays = std::uint8_t(1u << weekdayOf(start));
    } else if (!byDay.empty() && c.cycle == kCycleDaily) {
        // Daily on chosen days only cannot be kept as a daily cycle, which has no weekday mask.
        return IcsProblem::Recurring;
    }
    // The memo reminds up to its end date: the day of the last time.
    if (until) c.lastDay = until;
    // A COUNT above one replaces the day taken from UNTIL. When lastOccurrence finds no day, the
    // rule is refused instead of being kept without an end.
    if (count > 1) {
        c.lastDay = lastOccurrence({c.cycle, c.weekdays}, start, count);
        if (!c.lastDay) return IcsProblem::RecurrenceEnds;
    }
    return c;
}

// What is gathered between BEGIN and END of one event. Triggers of all its alarms are collected,
// but memoOf uses the first one.
struct Item {
    bool todo = false;
    std::vector<ContentLine> lines;
    std::vector<ContentLine> triggers;  // of its alarms
    bool silentAlarm = false;  // its first alarm is ACTION:NONE: a time kept, no reminder
};

// The first line of that name, or null. The pointer leads into item.lines and holds only while
// that list is unchanged.
const ContentLine* find(const Item& item, std::string_view name) {
    for (const ContentLine& l : item.lines)
        if (l.name == name) return &l;
    return nullptr;
}

std::optional<Failure> memoOf(const Item& item, MemoEntry& memo) {
    const ContentLine* start = find(item, "DTSTART");
    const ContentLine* end = find(item, item.todo ? "DUE" : "DTEND");
    // A task with only a DUE takes it as its start. The end is then null, so the memo ends where
    // it starts unless a DURATION follows.
    if (!start && item.todo) std::swap(start, end);
    if (!start) return Failure{IcsProblem::NoStart, {}};
    VCalendarEvent event;
    if (auto f = timeOf(*start, event.start)) return f;
    event.end = event.start;
    if (end) {
        if (auto f = timeOf(*end, event.end)) return f;
    } else if (const ContentLine* duration = find(item, "DURATION")) {
        const std::optional<long> minutes = durationMinutes(duration->value);
        if (!minutes) return Failure{IcsProblem::BadTime, {}};
        event.end = plusMinutes(event.start, *minutes);
    }
    // SUMMARY comes first, and DESCRIPTION is used only when SUMMARY is missing or empty. A
    // SUMMARY that cannot be decoded refuses the event without trying DESCRIPTION.
    for (const char* name : {"SUMMARY", "DESCRIPTION"}) {
        const ContentLine* line = find(item, name);
        if (!line) continue;
        const std::optional<std::u16string> text = decodedValue(*line);
        if (!text) return Failure{IcsProblem::BadText, {}};
        event.text = unescapeText(*text);
        if (!event.text.empty()) break;
    }
    // Assigns the whole record, so the cycle, end date and alarm fields must be set after this.
    memo = memoFromEvent(event);
    Cycle cycle;
    if (const ContentLine* rule = find(item, "RRULE")) {
        const std::variant<Cycle, IcsProblem> c = cycleOf(rule->value, event.start);
        if (const IcsProblem* p = std::get_if<IcsProblem>(&c)) return Failure{*p, {}};
        cycle = std::get<Cycle>(c);
    } else if (!item.triggers.empty() && !item.silentAlarm) {
        // An alarm without a rule is a single reminder. Without an alarm, or with a silent one,
        // the cycle stays kCycleNone unless an RRULE set it.
        cycle.cycle = kCycleOnce;
    }
    // Stands when the event has no trigger: the alarm time is then the start.
    CalendarTime alarm = event.start;
    if (!item.triggers.empty()) {
        const ContentLine& trigger = item.triggers.front();
        const std::vector<std::string> kind = trigger.param("VALUE");
        if (!kind.empty() && kind.front() == "DATE-TIME") {
            if (auto f = timeOf(trigger, alarm)) return f;
        } else {
            // A relative trigger counts from the start, or from the end with RELATED=END: "-PT15M"
            // on an event starting at 09:00 gives 08:45.
            const std::optional<long> minutes = durationMinutes(trigger.value);
            if (!minutes) return Failure{IcsProblem::BadTime, {}};
            const std::vector<std::string> related = trigger.param("RELATED");
            const bool fromEnd = !related.empty() && related.front() == "END";
            alarm = plusMinutes(fromEnd ? event.end : event.start, *minutes);
        }
    }
    memo.cycle = cycle.cycle;
    memo.weekdays = cycle.weekdays;
    // The end date is only ever moved later, so an event that itself runs beyond the rule's last
    // day keeps its own end. Hours play no part in the comparison.
    if (cycle.lastDay && std::tie(cycle.lastDay->year, cycle.lastDay->month, cycle.lastDay->day) >
                             std::tie(memo.endYear, memo.endMonth, memo.endDay)) {
        memo.endYear = cycle.lastDay->year;
        memo.endMonth = cycle.lastDay->month;
        memo.endDay = cycle.lastDay->day;
    }
    memo.alarmYear = alarm.year;
    memo.alarmMonth = alarm.month;
    memo.alarmDay = alarm.day;
    memo.alarmHour = alarm.hour;
    memo.alarmMinute = alarm.minute;
    return std::nullopt;
}

std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

}  // namespace

void readICalendar(LineSource& lines, const IcsSink& sink) {
    bool first = true, calendar = false, notCalendar = false;
    // Line numbers for refusals. firstUnclosed stays 0 until an event is found to have been left
    // open.
    int calendarLine = 0, itemLine = 0, firstUnclosed = 0;
    std::optional<Item> item;
    bool inAlarm = false;
    int count = 0, alarms = 0;
    std::size_t given = 0;  // memos and refusals given so far
    // Refusals go through here so that given counts them; the NoEvent test at the end depends on
    // it.
    const auto refuse = [&](IcsRefusal&& r) {
        ++given;
        sink.refused(std::move(r));
    };
    // Line by line: only the event being read is kept.
    ContentLineReader reader(lines);
    ContentLine line;
    while (reader.next(line)) {
        const std::string value = upperAscii(line.value);
        if (first) {
            first = false;
            // Anything but BEGIN:VCALENDAR as the first content line ends the reading with this
            // one refusal.
            if (line.name != "BEGIN" || value != "VCALENDAR") {
                refuse({0, IcsProblem::NotCalendar, {}, line.line});
                notCalendar = true;
                break;
            }
            calendar = true;
            calendarLine = line.line;
            continue;
        }
        if (line.name == "BEGIN" && (value == "VEVENT" || value == "VTODO")) {
            // An event begun inside another that never ended: the file is
            // named once, at the first object left open.
            if (item && firstUnclosed == 0) firstUnclosed = itemLine;
            // Replaces an event still open, which gives no memo. alarms and inAlarm start afresh,
            // so an alarm left open there cannot swallow the new event's lines.
            item = Item{value == "VTODO", {}, {}, false};
            itemLine = line.line;
            alarms = 0;
            inAlarm = false;
            ++count;
        } else if (line.name == "END" && item && (value == "VEVENT" || value == "VTODO")) {
            MemoEntry memo{};
            if (std::optional<Failure> f = memoOf(*item, memo)) {
                // count is the event's position in the file, starting at 1; refusals about the
                // file as a whole carry 0.
                refuse({count, f->problem, f->detail, itemLine});
            } else {
                ++given;
                sink.memo(memo);
            }
            item.reset();
        } else if (line.name == "END" && value == "VCALENDAR") {
            calendar = false;
        } else if (line.name == "BEGIN" && value == "VCALENDAR") {
            calendar = true;
            calendarLine = line.line;
        } else if (line.name == "BEGIN" && value == "VALARM") {
            inAlarm = true;
            ++alarms;
        } else if (line.name == "END" && value == "VALARM") {
            inAlarm = false;
        } else if (item && inAlarm) {
            // An alarm's lines stay out of item->lines, or its DESCRIPTION could be taken for the
            // text of the event.
            if (line.name == "TRIGGER") item->triggers.push_back(line);
            if (line.name == "ACTION" && alarms == 1 && value == "NONE") item->silentAlarm = true;
        } else if (item) {
            // Lines outside an event reach no branch, so the DTSTART and RRULE of a time zone
            // block before the events are passed over. Moving is fine, as next fills line again.
            item->lines.push_back(std::move(line));
        }
    }
    // first is still set when the source gave no content line at all, as with an empty file.
    if (first) refuse({0, IcsProblem::NotCalendar, {}, 1});
    if (first || notCalendar) return;
    // A file that ends inside an object lost its end: what it began is named.
    if (firstUnclosed != 0 || item)
        refuse({count, IcsProblem::Unclosed, {}, firstUnclosed != 0 ? firstUnclosed : itemLine});
    else if (calendar) refuse({0, IcsProblem::Unclosed, {}, calendarLine});
    // A calendar that was closed properly but held no event. An unclosed one has been refused just
    // above, so given is no longer 0 and it is not reported twice.
    if (count == 0 && given == 0) refuse({0, IcsProblem::NoEvent, {}, 0});
}

// Collects what the sink receives in two lists, each in file order.
IcsFile readICalendar(std::string_view bytes) {
    IcsFile file;
    TextLines lines(bytes);
    readICalendar(lines, {[&](const MemoEntry& m) { file.memos.push_back(m); },
                          [&](IcsRefusal&& r) { file.refused.push_back(std::move(r)); }});
    return file;
}

std::string writeICalendar(const std::vector<MemoEntry>& memos, std::string_view stamp) {
    std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KORVEN//Memos//EN\r\nCALSCALE:GREGORIAN\r\n";
    int n = 0;
    for (const MemoEntry& m : memos) {
        const VCalendarEvent e = eventFromMemo(m);
        const std::string start = formatVcsTime(e.start);
        out += "BEGIN:VEVENT\r\n";
        // The running number keeps UIDs apart when memos start at the same minute. The same list
        // written again gets the same UIDs.
        out += "UID:" + start + "-" + std::to_string(++n) + "@korven\r\n";
        out += "DTSTAMP:" + std::string(stamp) + "\r\n";
        out += "DTSTART:" + start + "\r\n";
        out += "DTEND:" + formatVcsTime(e.end) + "\r\n";
        // foldedLine adds the line end itself, so none is appended here.
        out += foldedLine("SUMMARY:" + escapeText(utf8(e.text)));
        switch (m.cycle) {
        case kCycleDaily: out += "RRULE:FREQ=DAILY\r\n"; break;
        case kCycleMonthly: out += "RRULE:FREQ=MONTHLY\r\n"; break;
        case kCycleYearly: out += "RRULE:FREQ=YEARLY\r\n"; break;
        case kCycleWeekly: {
            std::string days;
            // A mask of 10 becomes "MO,WE". An empty mask writes no BYDAY, which cycleOf reads
            // back as the weekday of the start.
            for (int d = 0; d < 7; ++d)
                if (m.weekdays & (1u << d)) days += (days.empty() ? "" : ",") + std::string(kDays[d]);
            out += "RRULE:FREQ=WEEKLY" + (days.empty() ? std::string() : ";BYDAY=" + days) + "\r\n";
            break;
        }
        // kCycleOnce and kCycleNone get no RRULE. The alarm's ACTION tells them apart when the
        // file is read again.
        default: break;
        }
        // A memo without a reminder still has an alarm time: an alarm that
        // does nothing (ACTION:NONE) keeps it.
        const CalendarTime alarm{m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute};
        out += "BEGIN:VALARM\r\n";
        out += m.cycle == kCycleNone ? "ACTION:NONE\r\n" : "ACTION:DISPLAY\r\n";
        out += "TRIGGER;VALUE=DATE-TIME:" + formatVcsTime(alarm) + "\r\n";
        // iCalendar requires a DESCRIPTION in a DISPLAY alarm, so the memo's text is repeated
        // here.
        if (m.cycle != kCycleNone) out += foldedLine("DESCRIPTION:" + escapeText(utf8(e.text)));
        out += "END:VALARM\r\n";
        out += "END:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

}  // namespace korven::store
