/*
 * Translates vCalendar 1.0 repetition rules to memo cycles and back. readVcsRepeat splits the rule
 * into words, takes the end (a count or a date) off the back, then reads the first word as kind
 * and interval and checks the remaining words against the start. A count becomes a last date
 * through lastOccurrence. A rule the cycles cannot express is reported as a problem, not
 * approximated. vcsRepeatRule writes the endless form of a cycle.
 */
#include "store/VcsRepeat.h"

#include <ctime>
#include <tuple>
#include <vector>

#include "store/MemoCycle.h"

namespace korven::store {
namespace {

// The index is the weekday from Sunday as 0, matching tm_wday and the bits of the weekday mask, so
// the order must not change.
constexpr const char* kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Words are never empty, which lets readVcsRepeat call front on them unchecked. They are views
// into the rule and last only as long as its text.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t from = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > from) out.push_back(s.substr(from, i - from));
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "15", "15+", "1-" as a number counted from the front; nullopt for the
// back ("1-", "LD") and for anything else.
std::optional<int> dayNumber(std::string_view w) {
    if (!w.empty() && w.back() == '+') w.remove_suffix(1);
    // At most three digits, so the sum below stays under 1000.
    if (w.empty() || w.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : w) {
        if (!isDigit(c)) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

int weekday(std::string_view w) {
    if (!w.empty() && w.back() == '$') w.remove_suffix(1);  // some writers mark the start day
    for (int d = 0; d < 7; ++d)
        if (w == kDays[d]) return d;
    return -1;
}

// Compares from year down to minute, so the first field that differs decides.
bool before(const CalendarTime& a, const CalendarTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute) < std::tie(b.year, b.month, b.day, b.hour, b.minute);
}

}  // namespace

int weekdayOf(const CalendarTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    // timegm takes the fields as UTC, so the computer's time zone cannot shift the day. 29
    // February 2024 gives 4, a Thursday.
    const std::time_t when = ::timegm(&tm);
    std::tm out{};
    ::gmtime_r(&when, &out);
    return out.tm_wday;
}

RepeatReading readVcsRepeat(std::string_view rule, const CalendarTime& start) {
    std::vector<std::string_view> w = words(rule);
    RepeatReading r;
    if (w.empty()) {
        r.problem = RepeatProblem::CannotHold;
        return r;
    }
    // The end: "#n" (0 for ever) or a date, always the last word.
    bool once = false;
    long count = 0;
    std::optional<CalendarTime> until;
    const std::string_view last = w.back();
    // An end needs a word before it; taking off the only word would leave nothing for the head
    // below.
    if (w.size() > 1 && last.front() == '#') {
        long n = 0;
        for (char c : last.substr(1)) {
            // The limit is tested before each digit is added, so a long row of digits cannot
            // overflow n.
            if (!isDigit(c) || n > 100000) {
                r.problem = RepeatProblem::CannotHold;
                return r;
            }
            n = n * 10 + (c - '0');
        }
        // A bare "#" is refused. "#0" leaves count at 0, which sets no last day.
        if (last.size() == 1) r.problem = RepeatProblem::CannotHold;
        else if (n == 1) once = true;
        else count = n;
        w.pop_back();
    } else if (w.size() > 1 && last.size() >= 8 && isDigit(last.front())) {
        CalendarTime t;
        // An end that is not later than the start leaves room for the start alone, so the memo
        // happens once.
        if (!parseVcsTime(last, t)) r.problem = RepeatProblem::CannotHold;
        else if (!before(start, t)) once = true;
        else until = t;
        w.pop_back();
    }
    if (r.problem != RepeatProblem::None) return r;
    // The rest of the rule is not looked at, so "W2 MO #1" is accepted although an interval of two
    // is refused below.
    if (once) {
        r.repeat.cycle = kCycleOnce;
        return r;
    }
    // The first word splits at its first digit: "MD1" is kind "MD" with interval "1".
    const std::string_view head = w.front();
    std::size_t letters = 0;
    while (letters < head.size() && !isDigit(head[letters])) ++letters;
    const std::string_view kind = head.substr(0, letters);
    if (head.substr(letters) != "1") {  // every second week and the like
        r.problem = RepeatProblem::CannotHold;
        return r;
    }
    const std::vector<std::string_view> list(w.begin() + 1, w.end());
    // A monthly or yearly cycle follows the start's own day or month, so other values cannot be
    // kept. With a start on the 15th, "MD1 15" and a bare "MD1" pass, "MD1 1 15" does not.
    auto onlyStart = [&](int startValue) {
        for (std::string_view item : list) {
            const std::optional<int> n = dayNumber(item);
            if (!n || *n != startValue) return false;
        }
        return true;
    };
    if (kind == "D" && list.empty()) {
        r.repeat.cycle = kCycleDaily;
    } else if (kind == "W") {
        r.repeat.cycle = kCycleWeekly;
        for (std::string_view item : list) {
            const int d = weekday(item);
            if (d < 0) {
                r.problem = RepeatProblem::CannotHold;
                return r;
            }
            r.repeat.weekdays |= std::uint8_t(1u << d);
        }
        // Without listed days the start's weekday counts: a Thursday gives 1 << 4, or 16.
        if (r.repeat.weekdays == 0) r.repeat.weekdays = std::uint8_t(1u << weekdayOf(start));
    } else if (kind == "MD" && onlyStart(start.day)) {
        r.repeat.cycle = kCycleMonthly;
    } else if (kind == "YM" && onlyStart(start.month)) {
        r.repeat.cycle = kCycleYearly;
    } else if (kind == "YD" && list.empty()) {
        r.repeat.cycle = kCycleYearly;
    } else {
        r.problem = RepeatProblem::CannotHold;
    }
    if (r.problem != RepeatProblem::None) return r;
    if (until) r.lastDay = until;
    if (count > 1) {
        // No result means that the last time falls on a missing date or that the count is beyond
        // the limit of lastOccurrence.
        r.lastDay = lastOccurrence(r.repeat, start, count);
        if (!r.lastDay) r.problem = RepeatProblem::Ends;
    }
    return r;
}

std::optional<CalendarTime> lastOccurrence(const MemoRepeat& repeat, const CalendarTime& start, long count) {
    // The limit keeps the casts to int and the sums on the tm fields in range.
    if (count < 1 || count > 100000) return std::nullopt;
    std::tm tm{};
    tm.tm_year = start.year - 1900;
    tm.tm_mon = start.month - 1;
    tm.tm_mday = start.day;
    tm.tm_hour = 12;  // clear of any day's edge
    const long more = count - 1;
    switch (repeat.cycle) {
    case kCycleDaily: tm.tm_mday += int(more); break;
    case kCycleMonthly: tm.tm_mon += int(more); break;
    case kCycleYearly: tm.tm_year += int(more); break;
    case kCycleWeekly: {
        // The start is the first time; then each day of the mask.
        long seen = 1, days = 0;
        int day = weekdayOf(start);
        // From a Monday with Monday and Wednesday in the mask and a count of 4, the times fall 0,
        // 2, 7 and 9 days on, so days ends at 9. The start counts even when its weekday is not in
        // the mask.
        while (seen < count) {
            ++days;
            day = (day + 1) % 7;
            if (repeat.weekdays & (1u << day)) ++seen;
            // An empty mask would never raise seen, so this check is what ends the loop.
            if (repeat.weekdays == 0) return std::nullopt;
        }
        tm.tm_mday += int(days);
        break;
    }
    default: return start;
    }
    // timegm carries fields that run over: 33 January becomes 2 February, and 31 January plus one
    // month lands in early March, which the day comparison below catches.
    const std::time_t when = ::timegm(&tm);
    std::tm out{};
    if (!::gmtime_r(&when, &out)) return std::nullopt;
    // A monthly or yearly day that the last month lacks (31, 29 February)
    // moves on: that is no day of the rule.
    if (out.tm_mday != start.day && repeat.cycle != kCycleDaily && repeat.cycle != kCycleWeekly) return std::nullopt;
    // Times are written with a four-digit year, so later ones are refused.
    if (out.tm_year + 1900 > 9999) return std::nullopt;
    return CalendarTime{std::uint16_t(out.tm_year + 1900), std::uint8_t(out.tm_mon + 1), std::uint8_t(out.tm_mday),
                        start.hour, start.minute};
}

// "MD1" and "YM1" name no day or month; readVcsRepeat takes an empty list as the start's own.
// Monday and Wednesday give "W1 MO WE #0". Any other cycle, including a single time, gives an
// empty rule.
std::string vcsRepeatRule(const MemoRepeat& repeat) {
    switch (repeat.cycle) {
    case kCycleDaily: return "D1 #0";
    case kCycleMonthly: return "MD1 #0";
    case kCycleYearly: return "YM1 #0";
    case kCycleWeekly: {
        std::string rule = "W1";
        for (int d = 0; d < 7; ++d)
            if (repeat.weekdays & (1u << d)) rule += std::string(" ") + kDays[d];
        return rule + " #0";
    }
    default: return {};
    }
}

}  // namespace korven::store
