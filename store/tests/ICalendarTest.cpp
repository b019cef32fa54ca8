// Calendars as calendar programs and phones write them, read into memos in
// the computer's time zone; memos written and read back.
#include <gtest/gtest.h>

#include "store/FixedText.h"
#include "store/ICalendar.h"
#include "store/VCalendar.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// A web calendar's export: a zone of the zone database with its
// VTIMEZONE, an alarm half an hour before.
constexpr char kWebCalendar[] =
    "BEGIN:VCALENDAR\r\nPRODID:-//Example//Calendar 70.9054//EN\r\nVERSION:2.0\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
    "DTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nDTSTART;TZID=America/New_York:20241105T090000\r\nDTEND;TZID=America/New_York:20241105T100000\r\n"
    "DTSTAMP:20241101T120000Z\r\nUID:abc@example.com\r\nSUMMARY:Standup\\, team A\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// A mail program's: a Windows zone name, a summary folded inside a UTF-8
// character.
constexpr char kMailProgram[] =
    "BEGIN:VCALENDAR\r\nPRODID:-//Example Corporation//Mail 16.0//EN\r\nVERSION:2.0\r\nMETHOD:PUBLISH\r\n"
    "BEGIN:VEVENT\r\nDTSTART;TZID=\"W. Europe Standard Time\":20240710T150000\r\n"
    "DTEND;TZID=\"W. Europe Standard Time\":20240710T160000\r\nSUMMARY;LANGUAGE=zh-CN:项目\xE4\xBC\r\n"
    " \x9A\xE8\xAE\xAE\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// A phone's: byte-order mark, LF, an all-day birthday every year, a to-do
// due in UTC, a floating time with a duration.
constexpr char kPhone[] =
    "\xEF\xBB\xBF"
    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Phone//EN\n"
    "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20241224\nDTEND;VALUE=DATE:20241225\nRRULE:FREQ=YEARLY\nSUMMARY:Birthday\n"
    "END:VEVENT\n"
    "BEGIN:VTODO\nDUE:20250101T100000Z\nSUMMARY:Taxes\nEND:VTODO\n"
    "BEGIN:VEVENT\nDTSTART:20250301T083000\nDURATION:PT1H45M\nSUMMARY:Gym\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\n"
    "BEGIN:VALARM\nTRIGGER;VALUE=DATE-TIME:20250301T000000Z\nACTION:AUDIO\nEND:VALARM\nEND:VEVENT\n"
    "END:VCALENDAR\n";

// Events a memo cannot be made of, between one that can.
constexpr char kRefused[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:no start\r\nDTEND:20250101T100000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART;TZID=Mars/Olympus:20250101T100000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART:20250101T100000Z\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART:20250101T100000Z\r\nSUMMARY:caf\xE9\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART:20230229T100000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART:20250102T000000Z\r\nSUMMARY:fine\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// The memo a calendar item must become. The three times are in the computer's zone, not in the
// zone the file gives.
struct Expected {
    std::u16string title;
    CalendarTime start, end, alarm;
    std::uint16_t cycle;
    std::uint8_t weekdays;
};

// refused pairs an item's number, counted from 1 in file order, with the reason. Number 0 stands
// for the file as a whole, as when it is no calendar or has no event.
struct SampleRow {
    const char* label;
    const char* file;
    std::vector<Expected> memos;
    std::vector<std::pair<int, IcsProblem>> refused;
};

// Reads each sample with the zone fixed, then compares the accepted memos and the refusals
// separately, so one bad event must not cost the good ones in the same file.
TEST(ICalendar, FilesOfOtherProgramsReadInTheComputersZone) {
    // POSIX zone strings count westward, so CST-8 is eight hours ahead of UTC. 09:00 in New York
    // on 5 November is 14:00 UTC and 22:00 here; 15:00 in western Europe in July, with summer
    // time, is 13:00 UTC and 21:00 here.
    TimeZone zone("CST-8");
    // Without an alarm the expected alarm equals the start, and an event that does not repeat gets
    // cycle 6; with an alarm it gets 1. Weekly gives 3 and yearly 5. A missing end equals the
    // start, and a to-do's due time serves for both. The gym event ends at 08:30 plus 1:45, so at
    // 10:15, and its 0x0A is bit 1 for Monday and bit 3 for Wednesday, with Sunday at bit 0.
    const std::vector<SampleRow> rows = {
        {"web calendar",
         kWebCalendar,
         {{u"Standup, team A", {2024, 11, 5, 22, 0}, {2024, 11, 5, 23, 0}, {2024, 11, 5, 21, 30}, 1, 0}},
         {}},
        {"mail program",
         kMailProgram,
         {{u"项目会议", {2024, 7, 10, 21, 0}, {2024, 7, 10, 22, 0}, {2024, 7, 10, 21, 0}, 6, 0}},
         {}},
        {"phone",
         kPhone,
         {{u"Birthday", {2024, 12, 24, 0, 0}, {2024, 12, 25, 0, 0}, {2024, 12, 24, 0, 0}, 5, 0},
          {u"Taxes", {2025, 1, 1, 18, 0}, {2025, 1, 1, 18, 0}, {2025, 1, 1, 18, 0}, 6, 0},
          {u"Gym", {2025, 3, 1, 8, 30}, {2025, 3, 1, 10, 15}, {2025, 3, 1, 8, 0}, 3, 0x0A}},
         {}},
        {"refused",
         kRefused,
         {{u"fine", {2025, 1, 2, 8, 0}, {2025, 1, 2, 8, 0}, {2025, 1, 2, 8, 0}, 6, 0}},
         {{1, IcsProblem::NoStart},
          {2, IcsProblem::UnknownZone},
          {3, IcsProblem::Recurring},
          {4, IcsProblem::BadText},
          {5, IcsProblem::BadTime}}},
        {"no calendar", "BEGIN:VCARD\r\nEND:VCARD\r\n", {}, {{0, IcsProblem::NotCalendar}}},
        {"no event", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", {}, {{0, IcsProblem::NoEvent}}},
    };
    for (const SampleRow& row : rows) {
        const IcsFile file = readICalendar(row.file);
        // Must stop the test on a mismatch, since the loop below indexes file.memos by the
        // expected count.
        ASSERT_EQ(file.memos.size(), row.memos.size()) << row.label;
        for (std::size_t i = 0; i < row.memos.size(); ++i) {
            const MemoEntry& m = file.memos[i];
            const Expected& e = row.memos[i];
            EXPECT_EQ(textOf(m.title), e.title) << row.label << i;
            EXPECT_EQ((CalendarTime{m.startYear, m.startMonth, m.startDay, m.startHour, m.startMinute}), e.start)
                << row.label << i;
            EXPECT_EQ((CalendarTime{m.endYear, m.endMonth, m.endDay, m.endHour, m.endMinute}), e.end) << row.label << i;
            EXPECT_EQ((CalendarTime{m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute}), e.alarm)
                << row.label << i;
            EXPECT_EQ(m.cycle, e.cycle) << row.label << i;
            EXPECT_EQ(m.weekdays, e.weekdays) << row.label << i;
            // Imported memos belong to the computer, location 1.
            EXPECT_EQ(m.location, 1) << row.label;
        }
        // Reduced to number and reason so that a whole list can be compared at once; the detail
        // text is left out here.
        std::vector<std::pair<int, IcsProblem>> refused;
        for (const IcsRefusal& r : file.refused) refused.emplace_back(r.item, r.problem);
        EXPECT_EQ(refused, row.refused) << row.label;
    }
    // The second refusal is the event with the unknown zone, and its detail must repeat the zone's
    // name as the file has it.
    EXPECT_EQ(readICalendar(kRefused).refused[1].detail, "Mars/Olympus");
}

// Memos written as a calendar read back the same, in another time zone too.
TEST(ICalendar, MemosRoundTrip) {
    // Summer time starts here on the second Sunday of March, which in 2027 is the 14th. The alarm
    // at 01:45 is a quarter of an hour before the clocks jump from 02:00 to 03:00, and the end on
    // 1 April lies in summer time while the start does not, so a wrong offset on either side of
    // the change shows.
    TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    std::vector<MemoEntry> memos;
    // The second title has the comma, semicolon and backslash that iCalendar text must escape, the
    // third a line break. The last takes 150 bytes in UTF-8, beyond the 75 at which iCalendar
    // folds lines.
    const std::u16string titles[] = {u"Dentist", u"会议, 第二; \\ 部分", u"two\nlines", std::u16string(50, u'长')};
    // Covers the cycles 1 to 6; the index cycle % 4 runs 1, 2, 3, 0, 1, 2, so each title is used
    // at least once.
    for (std::uint16_t cycle = 1; cycle <= 6; ++cycle) {
        MemoEntry m = makeMemo(titles[cycle % 4]);
        m.cycle = cycle;
        m.alarmYear = 2027, m.alarmMonth = 3, m.alarmDay = 14, m.alarmHour = 1, m.alarmMinute = 45;
        m.startYear = 2027, m.startMonth = 3, m.startDay = 14;
        m.endYear = 2027, m.endMonth = 4, m.endDay = 1;
        // Bits 0 and 6, Sunday and Saturday. Only the weekly cycle, 3, has weekdays here.
        m.weekdays = cycle == 3 ? 0x41 : 0;
        memos.push_back(m);
    }
    // The time stamp is passed in as a fixed text, so it does not come from the clock.
    const std::string bytes = writeICalendar(memos, "20261215T120000Z");
    const IcsFile file = readICalendar(bytes);
    // Checked before the memos are indexed; on failure the written calendar is printed to show
    // what could not be read.
    ASSERT_TRUE(file.refused.empty()) << bytes;
    ASSERT_EQ(file.memos.size(), memos.size()) << bytes;
    for (std::size_t i = 0; i < memos.size(); ++i) {
        const MemoEntry &a = memos[i], &b = file.memos[i];
        EXPECT_EQ(textOf(b.title), textOf(a.title)) << i;
        EXPECT_EQ(b.cycle, a.cycle) << i;
        EXPECT_EQ(b.weekdays, a.weekdays) << i;
        // Start and end are compared by day alone: the hours left out of the braces are zero on
        // both sides. The alarm below is compared to the minute.
        EXPECT_EQ((CalendarTime{b.startYear, b.startMonth, b.startDay}),
                  (CalendarTime{a.startYear, a.startMonth, a.startDay}));
        EXPECT_EQ((CalendarTime{b.endYear, b.endMonth, b.endDay}), (CalendarTime{a.endYear, a.endMonth, a.endDay}));
        EXPECT_EQ((CalendarTime{b.alarmYear, b.alarmMonth, b.alarmDay, b.alarmHour, b.alarmMinute}),
                  (CalendarTime{a.alarmYear, a.alarmMonth, a.alarmDay, a.alarmHour, a.alarmMinute}))
            << i;
    }
}

}  // namespace
}  // namespace korven::store
