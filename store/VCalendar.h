#pragma once
// vCalendar 1.0 exchange of memos: one event per ".vcs" file with a start,
// an end and a quoted-printable description.
//
// Times are the computer's local time in the event and UTC in the file
// ("Z"), converted with the computer's time zone, the date carried along. A
// time without "Z" in a file is local time already. The description is in
// the system code page, or in UTF-8 (CHARSET=UTF-8) when the page cannot
// carry the text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/FileResult.h"
#include "store/LineSource.h"
#include "store/StoreStrings.h"

namespace korven::store {

struct CalendarTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    bool operator==(const CalendarTime&) const = default;
};

// The failures' texts: their string-table ids, and the built-in Chinese.
inline constexpr unsigned kIdNoFileName = 64861;
inline constexpr unsigned kIdNotVcs = 64862;
inline constexpr unsigned kIdOpenFailed = 64863;
inline constexpr char16_t kTextNoFileName[] = u"文件名不能为空！";
inline constexpr char16_t kTextNotVcs[] = u"扩展名必须为“.vcs”!";
inline constexpr char16_t kTextOpenFailed[] = u"打开文件失败！";

// One of those texts in the language texts gives; the built-in one when it
// gives none.
std::u16string vcsFailureText(unsigned id, const StringLookup& texts);

struct VCalendarEvent {
    std::u16string text;
    CalendarTime start;
    CalendarTime end;
    std::u16string summary;  // the text of a SUMMARY property, when read
    // The reminder: the AALARM (or DALARM) time, and the cycle of a memo
    // (store/MemoCycle.h) its RRULE maps to; 0 when the event names none.
    std::optional<CalendarTime> alarm;
    std::uint16_t cycle = 0;
    std::uint8_t weekdays = 0;  // of a weekly cycle, bit 0 Sunday

    // Lines in the system code page, each ended by "\r\n".
    std::string toBytes() const;
    // Fills the event from the first event of a file's bytes; on failure
    // keeps what was read of it. Returns the failure text (from texts, when
    // given), empty on success.
    std::u16string parse(std::string_view bytes, const StringLookup& texts = {});

    FileResult write(const std::filesystem::path& path, const StringLookup& texts = {}) const;
    FileResult read(const std::filesystem::path& path, const StringLookup& texts = {});
};

// Files larger than this are no calendar of a phone; the reader refuses them.
inline constexpr std::uint64_t kVcsMaxBytes = 1u << 20;

enum class VcsProblem {
    NotCalendar,  // the first line is no BEGIN:VCALENDAR
    Unclosed,  // the file ends inside the object begun on the line
    NoEvent,  // no event in the file
    NoStart,  // an event without a start (a to-do without DTSTART and DUE)
    BadTime,  // a time that is no date on the calendar
    BadText,  // bytes that are no text in the value's charset
    CannotRepeat,  // a repetition a memo's cycle cannot follow
    RepeatEnds,  // a count whose last time is no date on the calendar
};

struct VcsRefusal {
    int line = 0;  // 1-based: where the event (or the problem) begins
    VcsProblem problem = VcsProblem::NotCalendar;
    VCalendarEvent partial;  // what was read of the event before the problem
};

struct VcsFile {
    std::vector<VCalendarEvent> events;
    std::vector<VcsRefusal> refused;
};

// Every event and to-do of the file's calendars, each refused with its
// line and reason when it cannot be read; the others still come in.
// Properties outside any BEGIN:VEVENT of a calendar make one event of it.
VcsFile readVCalendar(std::string_view bytes);
// The same, the file's lines read as they come: the file is not held.
VcsFile readVCalendar(LineSource& lines);

// The local time as UTC, "%04d%02d%02dT%02d%02d00Z". A time that is no date
// on the calendar cannot be converted and is written as it is, without "Z".
std::string formatVcsTime(const CalendarTime& local);
// "YYYYMMDD", "YYYYMMDDThhmm[ss]" with an optional "Z" (UTC, converted to
// local time). False, with time unchanged, for any other form and for a
// date or time that does not exist.
bool parseVcsTime(std::string_view value, CalendarTime& time);

// "%s/%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs": folder, alarm date and time, and
// the running number of the export (1, 2, 3, ...).
std::filesystem::path vcsExportFileName(const std::filesystem::path& folder, const CalendarTime& alarm, int number);

} // namespace korven::store
