#include "store/VCalendar.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "store/AtomicFile.h"
#include "store/InputFile.h"
#include "store/QuotedPrintable.h"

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

// The file's lines without their line ends ("\r\n" or "\n").
std::vector<std::string_view> lines(std::string_view bytes) {
    std::vector<std::string_view> out;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return out;
}

std::string_view afterLastColon(std::string_view word) {
    std::size_t colon = word.rfind(':');
    return colon == std::string_view::npos ? word : word.substr(colon + 1);
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    return out;
}

// The text of a description or summary property. The value starts after
// the first colon: text that itself holds a colon must not lose its front.
std::optional<std::u16string> propertyText(std::string_view property) {
    std::size_t colon = property.find(':');
    std::string_view head = colon == std::string_view::npos ? std::string_view{} : property.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? property : property.substr(colon + 1);
    const bool utf8 = lower(head).find("charset=utf-8") != std::string::npos;
    while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
    // A value that ends in a soft line break (the writer folds after the
    // last byte when it fills the line) has nothing behind it: the "=" is
    // no text.
    if (!value.empty() && value.back() == '=') value.remove_suffix(1);
    // Bytes that are no text in the charset (another charset than the one
    // named, or stray bytes) would become replacement characters, a text
    // nobody wrote: such a file is refused rather than read wrong.
    const std::string whole = decodeQuotedPrintable(value);
    const std::u16string wholeText = utf8 ? platform::fromUtf8(whole) : platform::fromAnsi(whole);
    if ((utf8 ? platform::toUtf8(wholeText) : platform::toAnsi(wholeText)) != whole) return std::nullopt;
    value = value.substr(0, std::min(value.size(), kWorkBufferBytes));
    std::string decoded = decodeQuotedPrintable(value);
    return utf8 ? platform::fromUtf8(decoded) : platform::fromAnsi(decoded);
}

bool endsWithExtension(const std::string& name) {
    return name.size() >= 4 && lower(std::string_view(name).substr(name.size() - 4)) == ".vcs";
}

std::u16string checkPath(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name.empty()) return kTextNoFileName;
    if (!endsWithExtension(name)) return kTextNotVcs;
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
    if (platform::ansiCarries(text))
        out += encodeQuotedPrintable(kDescriptionName, platform::toAnsi(text));
    else
        out += encodeQuotedPrintable(kUtf8DescriptionName, platform::toUtf8(text));
    out += "\r\n";
    out += "END:VEVENT\r\n";
    out += "END:VCALENDAR\r\n";
    return out;
}

std::u16string VCalendarEvent::parse(std::string_view bytes) {
    const std::vector<std::string_view> all = lines(bytes);
    std::size_t i = 0;
    while (i < all.size() && trimmed(all[i]).empty()) ++i;
    if (i == all.size() || trimmed(all[i]) != "BEGIN:VCALENDAR") return kTextOpenFailed;

    std::string description, summaryText;
    bool descriptionOpen = false, summaryOpen = false, haveStart = false, haveEnd = false;
    for (++i; i < all.size(); ++i) {
        // One property: its first line and the lines that continue it.
        std::string property(trimmed(all[i]));
        if (property.empty()) continue;
        const bool quotedPrintable = lower(property.substr(0, property.find(':'))).find("quoted-printable") != std::string::npos;
        while (i + 1 < all.size()) {
            std::string_view next = all[i + 1];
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
            ++i;
        }
        const std::string_view word = property;
        if (word == "END:VCALENDAR") {
            // An event needs a start; one without an end ends where it starts.
            if (!haveStart) return kTextOpenFailed;
            if (!haveEnd) end = start;
            if (description.empty() && !summaryText.empty()) description = summaryText;
            const std::optional<std::u16string> summaryRead =
                summaryText.empty() ? std::u16string{} : propertyText(summaryText);
            const std::optional<std::u16string> textRead = propertyText(description);
            if (!summaryRead || !textRead) return kTextOpenFailed;
            summary = *summaryRead;
            text = *textRead;
            return {};
        }
        if (startsWithEither(word, "DTSTART")) {
            if (!parseVcsTime(afterLastColon(word), start)) return kTextOpenFailed;
            haveStart = true;
        } else if (startsWithEither(word, "DTEND") || startsWithEither(word, "DUE")) {
            if (!parseVcsTime(afterLastColon(word), end)) return kTextOpenFailed;
            haveEnd = true;
        } else if (startsWithEither(word, "DESCRIPTION;ENCODING=QUOTED-PRINTABLE")) {
            description = word;
            descriptionOpen = true;
            summaryOpen = false;
        } else if (startsWithEither(word, "SUMMARY;ENCODING=QUOTED-PRINTABLE")) {
            summaryText = word;
            summaryOpen = true;
            descriptionOpen = false;
        } else if (word.find(':') == std::string_view::npos) {
            // A line of its own within an open description or summary.
            if (descriptionOpen || summaryOpen) {
                std::string& open = descriptionOpen ? description : summaryText;
                open += "\r\n";
                open += word;
            }
        } else {
            descriptionOpen = summaryOpen = false;
        }
    }
    return kTextOpenFailed;  // the file ended before END:VCALENDAR
}

FileResult VCalendarEvent::write(const std::filesystem::path& path) const {
    if (std::u16string refusal = checkPath(path); !refusal.empty()) return FileResult::failure(refusal);
    AtomicFile out;
    if (!out.open(path)) return FileResult::failure(kTextOpenFailed);
    const std::string bytes = toBytes();
    out.write(bytes.data(), bytes.size());
    if (!out.commit()) return FileResult::failure(systemErrorText(out.error()));
    return FileResult::success();
}

FileResult VCalendarEvent::read(const std::filesystem::path& path) {
    if (std::u16string refusal = checkPath(path); !refusal.empty()) return FileResult::failure(refusal);
    InputFile in;
    if (!in.open(path, kVcsMaxBytes)) return FileResult::failure(kTextOpenFailed);
    const std::optional<std::string> bytes = in.readRest();
    if (!bytes) return FileResult::failure(kTextOpenFailed);
    std::u16string failure = parse(*bytes);
    return failure.empty() ? FileResult::success() : FileResult::failure(failure);
}

std::filesystem::path vcsExportFileName(const std::filesystem::path& folder, const CalendarTime& a, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs", a.year, a.month, a.day, a.hour, a.minute, number);
    return folder.native() + "/" + name;
}

} // namespace korven::store
