#pragma once
// vCalendar 1.0 exchange of memos: one event per ".vcs" file with a start,
// an end and a quoted-printable description.
//
// Times are written as UTC of China time: the hour is shifted by +16 (that
// is, -8) with the date left as it is, and read back with +8, so a file
// written here reads back to the same memo.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "store/FileResult.h"

namespace korven::store {

struct CalendarTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    bool operator==(const CalendarTime&) const = default;
};

inline constexpr char16_t kTextNoFileName[] = u"文件名不能为空！";
inline constexpr char16_t kTextNotVcs[] = u"扩展名必须为“.vcs”!";
inline constexpr char16_t kTextOpenFailed[] = u"打开文件失败！";

struct VCalendarEvent {
    std::u16string text;
    CalendarTime start;
    CalendarTime end;
    std::u16string summary;  // the text of a SUMMARY property, when read

    // Lines in the system code page, each ended by "\r\n".
    std::string toBytes() const;
    // Fills start, end and text from a file's bytes; on failure keeps what
    // was read before it. Returns the failure text, empty on success.
    std::u16string parse(std::string_view bytes);

    FileResult write(const std::filesystem::path& path) const;
    FileResult read(const std::filesystem::path& path);
};

// "%04d%02d%02dT%02d%02d00Z" with the hour shifted by +16.
std::string formatVcsTime(const CalendarTime& time);
// "%4d%2d%2dT%2d%2d%2d" after dropping every "Z", the hour shifted by +8;
// fields that do not parse keep their value. Returns the fields read.
int parseVcsTime(std::string_view value, CalendarTime& time);

// "%s/%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs": folder, alarm date and time, and
// the running number of the export (1, 2, 3, ...).
std::filesystem::path vcsExportFileName(const std::filesystem::path& folder, const CalendarTime& alarm, int number);

} // namespace korven::store
