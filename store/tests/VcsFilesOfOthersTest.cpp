// .vcs files as phones and calendar programs write them: titles in a plain
// SUMMARY, alarms, vCalendar 1.0 repetition rules, several events in one
// file, to-dos, files that end too early.
#include <gtest/gtest.h>

#include "store/MemoCycle.h"
#include "store/MemoExchange.h"
#include "store/VCalendar.h"
#include "store/VcsRepeat.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// Source: Gammu's test data, tests/vcal/k770.vcs (a Sony Ericsson K770i's
// export): two calendars in one file, plain SUMMARY and DESCRIPTION, a
// yearly rule, audio and display alarms.
constexpr char kSonyEricssonK770[] =
    "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:19811227T230000Z\nDTEND:19811228T225900Z\n"
    "DESCRIPTION:1981\nSUMMARY:John Doe\nRRULE:YM1 #0\nDALARM:19811227T090000Z\nAALARM:19811227T090000Z\n"
    "LAST-MODIFIED:20080113T144844Z\nX-SONYERICSSON-DST:0\nX-IRMC-LUID:0000000000D9\nEND:VEVENT\nEND:VCALENDAR\n"
    "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:19850519T230000Z\nDTEND:19850520T225900Z\n"
    "DESCRIPTION:1985\nSUMMARY:John Doe2\nRRULE:YM1 #0\nDALARM:19850519T090000Z\nAALARM:19850519T090000Z\n"
    "LAST-MODIFIED:20080113T145744Z\nX-SONYERICSSON-DST:0\nX-IRMC-LUID:0000000000DD\nEND:VEVENT\nEND:VCALENDAR\n";

// Source: Gammu's test data, tests/vcal/outlook.vcs (a web calendar's
// vCalendar 1.0 export): a daily rule with an end date, a plain SUMMARY
// longer than a title, a quoted-printable UTF-8 description naming no
// charset.
constexpr char kWebCalendarDaily[] =
    "BEGIN:VCALENDAR\nPRODID:-//IRPS UCSD EDU//iCal 1.0//EN\nVERSION:1.0\nTZ:-07\nBEGIN:VEVENT\nUID:4b1d7e0a273af\n"
    "DTSTART:20100226T080000Z\nDTEND:20100226T083000Z\nRRULE:D1 20100228T083000Z\n"
    "SUMMARY:Northeast Council of Aquarium Societies 35th Annual Convention\n"
    "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:The Northeast Council of Aquarium Societies=e2=80=99 35th Annual "
    "Convention will be held at the Crowne Plaza Hotel in Cromwell, CT.\nLOCATION:Cromwell, CT\nEND:VEVENT\n"
    "END:VCALENDAR\n";

// Source: Gammu's test data, tests/vcal/p990.vcs (a Sony Ericsson P990's
// export): a rule by position in the month ("first Thursday"), which a
// memo's cycle cannot follow, and an alarm with parameters and a sound.
constexpr char kSonyEricssonP990[] =
    "BEGIN:VCALENDAR\nVERSION:1.0\nTZ:+0124\nDAYLIGHT:TRUE;+02;20060326T010000Z;20061029T010000Z;;\n"
    "BEGIN:VEVENT\nUID:20061004T174515Z-619750-H2_Board\nSUMMARY:Test appointment\nDESCRIPTION:Notes for test\n"
    "CLASS:PUBLIC\nLOCATION:Ortopedisk poliklinikk\nDTSTART:20061005T080000Z\nDTEND:20061005T090000Z\n"
    "ATTENDEE;ROLE=ATTENDEE;STATUS=NEEDS \nACTION;RSVP=YES;EXPECT=FYI:test@example.com\n"
    "RRULE:MP1 1+ TH 21001231T000000\nAALARM;TYPE=X-EPOCSOUND:20061005T075000Z;;0;0x100048ac0x00000205\n"
    "STATUS:CONFIRMED\nEND:VEVENT\nEND:VCALENDAR\n";

// Written by hand in the form the issue reports from phones: a to-do with
// an empty DUE, and one with only a due time.
constexpr char kToDos[] =
    "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nDTSTART:20270105T083000Z\r\nDUE:\r\nSUMMARY:Call bank\r\n"
    "END:VTODO\r\nBEGIN:VTODO\r\nDUE:20270110T120000Z\r\nSUMMARY:Taxes\r\nAALARM:20270110T110000Z;;;\r\n"
    "END:VTODO\r\nEND:VCALENDAR\r\n";

struct Want {
    std::u16string title;
    CalendarTime start, end, alarm;
    std::uint16_t cycle;
    std::uint8_t weekdays;
};

void expectMemos(const VcsFile& file, const std::vector<Want>& wanted, const char* label) {
    ASSERT_EQ(file.events.size(), wanted.size()) << label;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const MemoEntry m = memoFromEvent(file.events[i]);
        const Want& w = wanted[i];
        EXPECT_EQ(textOf(m.title), w.title) << label << " " << i;
        EXPECT_EQ((CalendarTime{m.startYear, m.startMonth, m.startDay, m.startHour, m.startMinute}), w.start) << label;
        EXPECT_EQ((CalendarTime{m.endYear, m.endMonth, m.endDay, m.endHour, m.endMinute}), w.end) << label;
        EXPECT_EQ((CalendarTime{m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute}), w.alarm) << label;
        EXPECT_EQ(m.cycle, w.cycle) << label;
        EXPECT_EQ(m.weekdays, w.weekdays) << label;
    }
}

TEST(VcsFilesOfOthers, PhonesAndCalendarProgramsFiles) {
    TimeZone zone("UTC0");
    expectMemos(readVCalendar(kSonyEricssonK770),
                {{u"John Doe", {1981, 12, 27, 23, 0}, {1981, 12, 28, 22, 59}, {1981, 12, 27, 9, 0}, kCycleYearly, 0},
                 {u"John Doe2", {1985, 5, 19, 23, 0}, {1985, 5, 20, 22, 59}, {1985, 5, 19, 9, 0}, kCycleYearly, 0}},
                "k770");
    // Daily up to 28 February: the memo's end date; the title is cut to
    // what the field holds.
    const VcsFile daily = readVCalendar(kWebCalendarDaily);
    EXPECT_TRUE(daily.refused.empty());
    expectMemos(daily,
                {{u"Northeast Council of Aquarium Societies 35th Annual",
                  {2010, 2, 26, 8, 0},
                  {2010, 2, 28, 8, 30},
                  {2010, 2, 26, 8, 0},
                  kCycleDaily,
                  0}},
                "web calendar");
    EXPECT_NE(daily.events[0].summary.size(), 0u);
    const VcsFile p990 = readVCalendar(kSonyEricssonP990);
    EXPECT_TRUE(p990.events.empty());
    ASSERT_EQ(p990.refused.size(), 1u);
    EXPECT_EQ(p990.refused[0].problem, VcsProblem::CannotRepeat);
    EXPECT_EQ(p990.refused[0].line, 5);  // its BEGIN:VEVENT
    const VcsFile todos = readVCalendar(kToDos);
    EXPECT_TRUE(todos.refused.empty());
    expectMemos(todos,
                {{u"Call bank", {2027, 1, 5, 8, 30}, {2027, 1, 5, 8, 30}, {2027, 1, 5, 8, 30}, kCycleNone, 0},
                 {u"Taxes", {2027, 1, 10, 12, 0}, {2027, 1, 10, 12, 0}, {2027, 1, 10, 11, 0}, kCycleOnce, 0}},
                "to-dos");
}

TEST(VcsFilesOfOthers, RepetitionRules) {
    const CalendarTime monday{2024, 1, 15, 9, 0};  // a Monday, the 15th of January
    struct Row {
        const char* rule;
        std::uint16_t cycle;
        std::uint8_t weekdays;
        std::optional<CalendarTime> lastDay;
        RepeatProblem problem;
    } rows[] = {
        {"D1 #0", kCycleDaily, 0, std::nullopt, RepeatProblem::None},
        {"D1", kCycleDaily, 0, std::nullopt, RepeatProblem::None},
        {"W1 MO TH #0", kCycleWeekly, 0x12, std::nullopt, RepeatProblem::None},
        {"W1 #0", kCycleWeekly, 0x02, std::nullopt, RepeatProblem::None},  // the start's weekday
        {"MD1 #0", kCycleMonthly, 0, std::nullopt, RepeatProblem::None},
        {"MD1 15 #0", kCycleMonthly, 0, std::nullopt, RepeatProblem::None},
        {"YM1 #0", kCycleYearly, 0, std::nullopt, RepeatProblem::None},
        {"YM1 1 #0", kCycleYearly, 0, std::nullopt, RepeatProblem::None},
        {"D1 #1", kCycleOnce, 0, std::nullopt, RepeatProblem::None},
        {"D1 #5", kCycleDaily, 0, CalendarTime{2024, 1, 19, 9, 0}, RepeatProblem::None},
        {"W1 MO TH #4", kCycleWeekly, 0x12, CalendarTime{2024, 1, 25, 9, 0}, RepeatProblem::None},
        {"MD1 #3", kCycleMonthly, 0, CalendarTime{2024, 3, 15, 9, 0}, RepeatProblem::None},
        {"YM1 #2", kCycleYearly, 0, CalendarTime{2025, 1, 15, 9, 0}, RepeatProblem::None},
        {"D1 20240120T000000Z", kCycleDaily, 0, CalendarTime{2024, 1, 20, 0, 0}, RepeatProblem::None},
        {"D1 20240101T000000Z", kCycleOnce, 0, std::nullopt, RepeatProblem::None},  // ends before it starts
        {"W2 MO #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"D7 #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"MP1 1+ MO #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"MD1 1 15 #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"YM1 6 #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"YD1 100 #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"W1 XX #0", 0, 0, std::nullopt, RepeatProblem::CannotHold},
        {"", 0, 0, std::nullopt, RepeatProblem::CannotHold},
    };
    for (const Row& row : rows) {
        const RepeatReading r = readVcsRepeat(row.rule, monday);
        EXPECT_EQ(r.problem, row.problem) << row.rule;
        if (row.problem != RepeatProblem::None) continue;
        EXPECT_EQ(r.repeat.cycle, row.cycle) << row.rule;
        EXPECT_EQ(r.repeat.weekdays, row.weekdays) << row.rule;
        EXPECT_EQ(r.lastDay, row.lastDay) << row.rule;
    }
    // The 31st has no February: a count that lands there is no date.
    EXPECT_EQ(readVcsRepeat("MD1 #2", {2024, 1, 31, 9, 0}).problem, RepeatProblem::Ends);
}

TEST(VcsFilesOfOthers, FilesThatEndTooEarlyOrHoldNothing) {
    struct Row {
        const char* label;
        std::string file;
        std::size_t events;
        std::vector<std::pair<int, VcsProblem>> refused;
    } rows[] = {
        {"event never closed",
         "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20270105T083000Z\r\nSUMMARY:a\r\n",
         0,
         {{3, VcsProblem::Unclosed}}},
        {"many events never closed",
         "BEGIN:VCALENDAR\r\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 1000; ++i) s += "BEGIN:VEVENT\r\n";
                 return s;
             }(),
         0,
         {}},
        {"one closed, the next not",
         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20270105T083000Z\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:b\n",
         1,
         {{5, VcsProblem::Unclosed}}},
        {"calendar without events",
         "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n",
         0,
         {{1, VcsProblem::NoEvent}}},
        {"not a calendar", "\r\nBEGIN:VCARD\r\n", 0, {{2, VcsProblem::NotCalendar}}},
        {"bad time names its line",
         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20270105T083000Z\nEND:VEVENT\nBEGIN:VEVENT\nDTSTART:20271345\n"
         "END:VEVENT\nEND:VCALENDAR\n",
         1,
         {{6, VcsProblem::BadTime}}},
    };
    for (const Row& row : rows) {
        const VcsFile file = readVCalendar(row.file);
        EXPECT_EQ(file.events.size(), row.events) << row.label;
        if (row.refused.empty()) {
            // Each event begun is named, the last at its own line.
            ASSERT_EQ(file.refused.size(), 1000u) << row.label;
            EXPECT_EQ(file.refused.back().line, 1001) << row.label;
            EXPECT_EQ(file.refused.back().problem, VcsProblem::Unclosed) << row.label;
            continue;
        }
        ASSERT_EQ(file.refused.size(), row.refused.size()) << row.label;
        for (std::size_t i = 0; i < row.refused.size(); ++i) {
            EXPECT_EQ(file.refused[i].line, row.refused[i].first) << row.label;
            EXPECT_EQ(file.refused[i].problem, row.refused[i].second) << row.label;
        }
    }
}

// A quoted-printable text longer than the work buffer is cut between
// characters, never inside an "=XX" escape.
TEST(VcsFilesOfOthers, LongQuotedPrintableTextIsCutOnACharacter) {
    struct Row {
        std::string coded;
        std::u16string text;
    } rows[] = {
        {[] {
             std::string s;
             for (int i = 0; i < 342; ++i) s += "=41";
             return s;
         }(),
         std::u16string(342, u'A')},
        {[] {
             std::string s;
             for (int i = 0; i < 1100; ++i) s += "=41";
             return s;
         }(),
         std::u16string(1024, u'A')},
        {[] {
             std::string s;
             for (int i = 0; i < 400; ++i) s += "=E4=BC=9A";  // 3 bytes a character
             return s;
         }(),
         std::u16string(341, u'会')},
    };
    for (const Row& row : rows) {
        VCalendarEvent event;
        ASSERT_EQ(event.parse("BEGIN:VCALENDAR\r\nDTSTART:20270105T083000Z\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE;"
                              "CHARSET=UTF-8:" +
                              row.coded + "\r\nEND:VCALENDAR\r\n"),
                  u"");
        EXPECT_EQ(event.text, row.text) << row.coded.size();
    }
}

}  // namespace
}  // namespace korven::store
