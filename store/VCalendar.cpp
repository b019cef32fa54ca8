#include "store/VCalendar.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/CodePage.h"
#include "store/AtomicFile.h"
#include "store/InputFile.h"
#include "store/ContentLines.h"
#include "store/MemoCycle.h"
#include "store/QuotedPrintable.h"
#include "store/VcsRepeat.h"

namespace korven::store {
namespace {

constexpr std::size_t kWorkBufferBytes = 1024;
constexpr std::string_view kDescriptionName = "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:";
constexpr std::string_view kUtf8DescriptionName = "DESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool startsWithEither(std::string_view s, std::string_view name) {
    // "NAME:" or "NAME;" (parameters follow)
    return s.size() > name.size() && startsWith(s, name) && (s[name.size()] == ':' || s[name.size()] == ';');
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The lines of a source without their line ends ("\r\n" or "\n"), with one
// line read ahead and each line's number.
class Lines {
public:
    explicit Lines(LineSource& source) : source_(source) { have_ = pull(); }
    bool more() const { return have_; }
    // The current line, valid until next(); its number from 1.
    std::string_view current() const { return current_; }
    int number() const { return number_; }
    void next() { have_ = pull(); }

private:
    bool pull() {
        if (!source_.next(current_)) return false;
        if (!current_.empty() && current_.back() == '\r') current_.remove_suffix(1);
        ++number_;
        return true;
    }

    LineSource& source_;
    std::string_view current_;
    int number_ = 0;
    bool have_ = false;
};

std::string_view afterLastColon(std::string_view word) {
    std::size_t colon = word.rfind(':');
    return colon == std::string_view::npos ? word : word.substr(colon + 1);
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    return out;
}

// A character's bytes in the charset of a value: the unit a cut may not split.
std::size_t encodedSize(char16_t c, bool utf8) {
    const std::u16string_view one(&c, 1);
    return utf8 ? platform::toUtf8(one).size() : platform::toAnsi(one).size();
}

// The text of a description or summary property ("NAME;PARAMS:value"). The
// value starts after the first colon: text that itself holds a colon must
// not lose its front.
std::optional<std::u16string> propertyText(std::string_view property) {
    std::size_t colon = property.find(':');
    std::string_view head = colon == std::string_view::npos ? std::string_view{} : property.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? property : property.substr(colon + 1);
    const std::string params = lower(head);
    const bool quotedPrintable = params.find("quoted-printable") != std::string::npos;
    while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
    // A value that ends in a soft line break (the writer folds after the
    // last byte when it fills the line) has nothing behind it: the "=" is
    // no text.
    if (quotedPrintable && !value.empty() && value.back() == '=') value.remove_suffix(1);
    const std::string whole = quotedPrintable ? decodeQuotedPrintable(value) : std::string(value);
    // A value that names no charset is UTF-8 when its bytes are UTF-8 (as
    // web calendars and mail programs write it), else the code page.
    const bool named = params.find("charset=") != std::string::npos;
    bool utf8 = params.find("charset=utf-8") != std::string::npos;
    if (!named && platform::toUtf8(platform::fromUtf8(whole)) == whole) utf8 = true;
    // Bytes that are no text in the charset (another charset than the one
    // named, or stray bytes) would become replacement characters, a text
    // nobody wrote: such a value is refused rather than read wrong.
    std::u16string text = utf8 ? platform::fromUtf8(whole) : platform::fromAnsi(whole);
    if ((utf8 ? platform::toUtf8(text) : platform::toAnsi(text)) != whole) return std::nullopt;
    // The work buffer holds 1024 bytes of text: cut on a whole character.
    std::size_t bytes = 0, keep = 0;
    while (keep < text.size()) {
        const bool pair = text[keep] >= 0xD800 && text[keep] <= 0xDBFF && keep + 1 < text.size();
        const std::size_t size =
            pair ? platform::toUtf8(std::u16string_view(text).substr(keep, 2)).size() : encodedSize(text[keep], utf8);
        if (bytes + size > kWorkBufferBytes) break;
        bytes += size;
        keep += pair ? 2 : 1;
    }
    text.resize(keep);
    return text;
}

bool endsWithExtension(const std::string& name) {
    return name.size() >= 4 && lower(std::string_view(name).substr(name.size() - 4)) == ".vcs";
}

std::u16string checkPath(const std::filesystem::path& path, const StringLookup& texts) {
    const std::string& name = path.native();
    if (name.empty()) return vcsFailureText(kIdNoFileName, texts);
    if (!endsWithExtension(name)) return vcsFailureText(kIdNotVcs, texts);
    return {};
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool validTime(const CalendarTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59;
}

std::tm toTm(const CalendarTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_isdst = -1;  // the zone's rules decide
    return tm;
}

std::optional<CalendarTime> fromTm(const std::tm& tm) {
    CalendarTime t{std::uint16_t(tm.tm_year + 1900), std::uint8_t(tm.tm_mon + 1), std::uint8_t(tm.tm_mday),
                   std::uint8_t(tm.tm_hour), std::uint8_t(tm.tm_min)};
    if (tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999 || !validTime(t)) return std::nullopt;
    return t;
}

std::optional<CalendarTime> localToUtc(const CalendarTime& local) {
    std::tm tm = toTm(local);
    errno = 0;
    const std::time_t when = std::mktime(&tm);
    std::tm utc{};
    if (when == std::time_t(-1) && errno != 0) return std::nullopt;
    if (!::gmtime_r(&when, &utc)) return std::nullopt;
    return fromTm(utc);
}

std::optional<CalendarTime> utcToLocal(const CalendarTime& utc) {
    std::tm tm = toTm(utc);
    tm.tm_isdst = 0;
    const std::time_t when = ::timegm(&tm);
    std::tm local{};
    ::tzset();  // localtime_r need not look at TZ again by itself
    if (!::localtime_r(&when, &local)) return std::nullopt;
    return fromTm(local);
}

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

std::string_view trimmedRight(std::string_view s) {
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string plainTime(const CalendarTime& t, const char* suffix) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d00%s", t.year, t.month, t.day, t.hour, t.minute, suffix);
    return buffer;
}

} // namespace

std::string formatVcsTime(const CalendarTime& local) {
    const std::optional<CalendarTime> utc = validTime(local) ? localToUtc(local) : std::nullopt;
    return utc ? plainTime(*utc, "Z") : plainTime(local, "");
}

bool parseVcsTime(std::string_view value, CalendarTime& time) {
    value = trimmed(value);
    const bool utc = !value.empty() && (value.back() == 'Z' || value.back() == 'z');
    if (utc) value.remove_suffix(1);
    const std::string_view date = value.substr(0, 8);
    std::string_view clock;
    if (value.size() > 8) {
        if (value[8] != 'T' && value[8] != 't') return false;
        clock = value.substr(9);
    }
    if (date.size() != 8 || !allDigits(date) || !allDigits(clock) || (clock.size() != 4 && clock.size() != 6 && value.size() > 8))
        return false;
    if (utc && clock.empty()) return false;
    CalendarTime t{std::uint16_t(number(date.substr(0, 4))), std::uint8_t(number(date.substr(4, 2))),
                   std::uint8_t(number(date.substr(6, 2))), 0, 0};
    if (!clock.empty()) {
        const int hour = number(clock.substr(0, 2)), minute = number(clock.substr(2, 2));
        const int second = clock.size() == 6 ? number(clock.substr(4, 2)) : 0;
        if (hour > 23 || minute > 59 || second > 60) return false;
        t.hour = std::uint8_t(hour);
        t.minute = std::uint8_t(minute);
    }
    if (!validTime(t)) return false;
    if (utc) {
        const std::optional<CalendarTime> local = utcToLocal(t);
        if (!local) return false;
        t = *local;
    }
    time = t;
    return true;
}

std::string VCalendarEvent::toBytes() const {
    std::string out;
    out += "BEGIN:VCALENDAR\r\n";
    out += "VERSION:1.0\r\n";
    out += "BEGIN:VEVENT\r\n";
    out += "DTSTART:" + formatVcsTime(start) + "\r\n";
    out += "DTEND:" + formatVcsTime(end) + "\r\n";
    if (const std::string rule = vcsRepeatRule({cycle, weekdays}); !rule.empty()) out += "RRULE:" + rule + "\r\n";
    // A memo without a reminder still has an alarm time: an extension
    // property keeps it where other programs see no alarm.
    if (alarm) out += (cycle == kCycleNone ? "X-KORVEN-QUIET-ALARM:" : "AALARM:") + formatVcsTime(*alarm) + "\r\n";
    if (platform::ansiCarries(text))
        out += encodeQuotedPrintable(kDescriptionName, platform::toAnsi(text));
    else
        out += encodeQuotedPrintable(kUtf8DescriptionName, platform::toUtf8(text));
    out += "\r\n";
    out += "END:VEVENT\r\n";
    out += "END:VCALENDAR\r\n";
    return out;
}

namespace {

// One event while its lines are read.
struct EventDraft {
    VCalendarEvent event;
    int line = 0;
    bool todo = false;
    bool any = false;  // a property of an event was read
    bool haveStart = false, haveEnd = false;
    std::string description, summary, rule;
    std::optional<CalendarTime> quietAlarm;
    bool descriptionOpen = false, summaryOpen = false;
    std::optional<VcsProblem> problem;
    int problemLine = 0;
};

// An AALARM or DALARM value: "time;snooze;repeat;text", the time alone used.
std::string_view alarmTime(std::string_view value) { return trimmed(value.substr(0, value.find(';'))); }

void addProperty(EventDraft& d, std::string_view word, int line) {
    if (d.problem) return;
    auto fail = [&](VcsProblem p) {
        d.problem = p;
        d.problemLine = line;
    };
    const std::string_view value = afterLastColon(word);
    const bool isText = startsWithEither(word, "DESCRIPTION") || startsWithEither(word, "SUMMARY");
    if (!isText && word.find(':') != std::string_view::npos) d.descriptionOpen = d.summaryOpen = false;
    if (startsWithEither(word, "DTSTART")) {
        d.any = true;
        if (trimmed(value).empty()) return;  // no time given: as if absent
        if (!parseVcsTime(value, d.event.start)) return fail(VcsProblem::BadTime);
        d.haveStart = true;
    } else if (startsWithEither(word, "DTEND") || startsWithEither(word, "DUE")) {
        d.any = true;
        if (trimmed(value).empty()) return;
        if (!parseVcsTime(value, d.event.end)) return fail(VcsProblem::BadTime);
        d.haveEnd = true;
    } else if (startsWithEither(word, "AALARM") || startsWithEither(word, "DALARM")) {
        d.any = true;
        // The audio alarm wins over the display alarm; both are one reminder.
        if (d.event.alarm && startsWith(word, "DALARM")) return;
        const std::string_view time = alarmTime(word.substr(word.find(':') + 1));
        if (time.empty()) return;
        CalendarTime alarm;
        if (!parseVcsTime(time, alarm)) return fail(VcsProblem::BadTime);
        d.event.alarm = alarm;
    } else if (startsWithEither(word, "X-KORVEN-QUIET-ALARM")) {
        CalendarTime alarm;
        if (!parseVcsTime(value, alarm)) return fail(VcsProblem::BadTime);
        d.quietAlarm = alarm;
    } else if (startsWithEither(word, "RRULE")) {
        d.any = true;
        d.rule = trimmed(word.substr(word.find(':') + 1));
    } else if (startsWithEither(word, "DESCRIPTION")) {
        d.any = true;
        d.description = word;
        d.descriptionOpen = true;
        d.summaryOpen = false;
    } else if (startsWithEither(word, "SUMMARY")) {
        d.any = true;
        d.summary = word;
        d.summaryOpen = true;
        d.descriptionOpen = false;
    } else if (word.find(':') == std::string_view::npos) {
        // A line of its own within an open description or summary.
        if (d.descriptionOpen || d.summaryOpen) {
            std::string& open = d.descriptionOpen ? d.description : d.summary;
            open += "\r\n";
            open += word;
        }
    }
}

void endOnDay(CalendarTime& end, const CalendarTime& day) {
    if (std::tie(day.year, day.month, day.day) <= std::tie(end.year, end.month, end.day)) return;
    end.year = day.year;
    end.month = day.month;
    end.day = day.day;
}

void finish(EventDraft& d, VcsFile& file) {
    auto refuse = [&](VcsProblem p, int line) { file.refused.push_back({line, p, d.event}); };
    if (d.problem) return refuse(*d.problem, d.problemLine);
    // A to-do may have only a due time: that is when it is.
    if (!d.haveStart && d.haveEnd && d.todo) {
        d.event.start = d.event.end;
        d.haveStart = true;
    }
    if (!d.haveStart) return refuse(VcsProblem::NoStart, d.line);
    if (!d.haveEnd) d.event.end = d.event.start;
    const std::optional<std::u16string> summary = d.summary.empty() ? std::u16string{} : propertyText(d.summary);
    const std::optional<std::u16string> description =
        d.description.empty() ? std::u16string{} : propertyText(d.description);
    if (!summary || !description) return refuse(VcsProblem::BadText, d.line);
    d.event.summary = *summary;
    // The summary is the title phones and mail programs give; a file with
    // only a description (as this program writes it) has that as its text.
    d.event.text = summary->empty() ? *description : *summary;
    if (!d.rule.empty()) {
        const RepeatReading r = readVcsRepeat(d.rule, d.event.start);
        if (r.problem == RepeatProblem::Ends) return refuse(VcsProblem::RepeatEnds, d.line);
        if (r.problem != RepeatProblem::None) return refuse(VcsProblem::CannotRepeat, d.line);
        d.event.cycle = r.repeat.cycle;
        d.event.weekdays = r.repeat.weekdays;
        // The memo reminds up to its end date: the rule's last day.
        if (r.lastDay) endOnDay(d.event.end, *r.lastDay);
    } else if (d.event.alarm) {
        d.event.cycle = kCycleOnce;
    } else if (d.quietAlarm) {
        d.event.alarm = d.quietAlarm;
        d.event.cycle = kCycleNone;
    }
    file.events.push_back(std::move(d.event));
}

// An event the file does not close: its own problem when it had one.
void abandon(const EventDraft& d, VcsFile& file) {
    if (d.problem) file.refused.push_back({d.problemLine, *d.problem, d.event});
    else file.refused.push_back({d.line, VcsProblem::Unclosed, d.event});
}

bool isObjectLine(std::string_view word, std::string_view verb, std::string_view what) {
    const std::size_t colon = word.find(':');
    return colon == verb.size() && upperAscii(word.substr(0, colon)) == verb &&
           upperAscii(trimmed(word.substr(colon + 1))) == what;
}

}  // namespace

VcsFile readVCalendar(LineSource& source) {
    Lines all(source);
    VcsFile file;
    while (all.more() && trimmed(all.current()).empty()) all.next();
    if (!all.more() || !isObjectLine(trimmed(all.current()), "BEGIN", "VCALENDAR")) {
        file.refused.push_back({all.number() + (all.more() ? 0 : 1), VcsProblem::NotCalendar, {}});
        return file;
    }
    int calendarLine = 0;  // 0: between calendars
    std::optional<EventDraft> event;
    EventDraft outside;  // properties of a calendar outside its events
    bool calendarHasEvents = false;
    while (all.more()) {
        const int line = all.number();
        // One property: its first line and the lines that continue it.
        std::string property(trimmed(all.current()));
        all.next();
        if (property.empty()) continue;
        const bool quotedPrintable =
            lower(property.substr(0, property.find(':'))).find("quoted-printable") != std::string::npos;
        for (; all.more(); all.next()) {
            std::string_view next = all.current();
            if (quotedPrintable && !property.empty() && property.back() == '=') {
                // A soft line break: the next line continues the value,
                // whatever it holds ("DTEND:1" may be text).
                property += "\r\n";
                property += trimmedRight(next);
            } else if (!next.empty() && (next.front() == ' ' || next.front() == '\t')) {
                // Folding: the line end goes, the white space stays.
                property += trimmedRight(next);
            } else {
                break;
            }
        }
        const std::string_view word = property;
        if (isObjectLine(word, "BEGIN", "VCALENDAR") && calendarLine == 0) {
            calendarLine = line;
            outside = EventDraft{};
            outside.line = line;
            calendarHasEvents = false;
        } else if (calendarLine == 0) {
            continue;  // between calendars
        } else if (isObjectLine(word, "BEGIN", "VEVENT") || isObjectLine(word, "BEGIN", "VTODO")) {
            if (event) abandon(*event, file);
            event = EventDraft{};
            event->line = line;
            event->todo = isObjectLine(word, "BEGIN", "VTODO");
            calendarHasEvents = true;
        } else if (isObjectLine(word, "END", "VEVENT") || isObjectLine(word, "END", "VTODO")) {
            if (event) finish(*event, file);
            event.reset();
        } else if (isObjectLine(word, "END", "VCALENDAR")) {
            if (event) abandon(*event, file);
            event.reset();
            if (!calendarHasEvents && outside.any) finish(outside, file);
            calendarLine = 0;
        } else {
            addProperty(event ? *event : outside, word, line);
        }
    }
    if (event) abandon(*event, file);
    else if (calendarLine != 0 && outside.problem) abandon(outside, file);
    else if (calendarLine != 0) file.refused.push_back({calendarLine, VcsProblem::Unclosed, outside.event});
    if (file.events.empty() && file.refused.empty()) file.refused.push_back({1, VcsProblem::NoEvent, {}});
    return file;
}

VcsFile readVCalendar(std::string_view bytes) {
    TextLines lines(bytes);
    return readVCalendar(lines);
}

std::u16string vcsFailureText(unsigned id, const StringLookup& texts) {
    std::u16string text = texts ? texts(id) : std::u16string();
    if (!text.empty()) return text;
    switch (id) {
    case kIdNoFileName: return kTextNoFileName;
    case kIdNotVcs: return kTextNotVcs;
    default: return kTextOpenFailed;
    }
}

namespace {

// The first event of a file read, or what was read of the first refused;
// the failure text, empty on success.
std::u16string firstEvent(VcsFile file, VCalendarEvent& out, const StringLookup& texts) {
    if (file.refused.empty()) {
        out = std::move(file.events.front());
        return {};
    }
    out = std::move(file.refused.front().partial);
    return vcsFailureText(kIdOpenFailed, texts);
}

}  // namespace

std::u16string VCalendarEvent::parse(std::string_view bytes, const StringLookup& texts) {
    return firstEvent(readVCalendar(bytes), *this, texts);
}

FileResult VCalendarEvent::write(const std::filesystem::path& path, const StringLookup& texts) const {
    if (std::u16string refusal = checkPath(path, texts); !refusal.empty()) return FileResult::failure(refusal);
    AtomicFile out;
    if (!out.open(path)) return FileResult::failure(vcsFailureText(kIdOpenFailed, texts));
    const std::string bytes = toBytes();
    out.write(bytes.data(), bytes.size());
    if (!out.commit()) return FileResult::failure(systemErrorText(out.error()));
    return FileResult::success();
}

FileResult VCalendarEvent::read(const std::filesystem::path& path, const StringLookup& texts) {
    if (std::u16string refusal = checkPath(path, texts); !refusal.empty()) return FileResult::failure(refusal);
    InputFile in;
    if (!in.open(path, kVcsMaxBytes)) return FileResult::failure(vcsFailureText(kIdOpenFailed, texts));
    FileLines lines(in, kVcsMaxBytes);
    VcsFile file = readVCalendar(lines);
    if (lines.error()) return FileResult::failure(vcsFailureText(kIdOpenFailed, texts));
    std::u16string failure = firstEvent(std::move(file), *this, texts);
    return failure.empty() ? FileResult::success() : FileResult::failure(failure);
}

std::filesystem::path vcsExportFileName(const std::filesystem::path& folder, const CalendarTime& a, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs", a.year, a.month, a.day, a.hour, a.minute, number);
    return folder.native() + "/" + name;
}

} // namespace korven::store
