// Every field of a memo survives export and import, in .vcs and .ics:
// generated memos of every cycle, alarm, start, end and title.
#include <random>

#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/ICalendar.h"
#include "store/MemoCycle.h"
#include "store/MemoExchange.h"
#include "store/VCalendar.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// The seed is fixed, so a call with the same count gives the same memos and a failing one can be
// reproduced. The values come from one generator in sequence; adding or moving a draw changes what
// is drawn after it.
std::vector<MemoEntry> generatedMemos(std::size_t count) {
    // The pieces mix letters that fit one byte and letters that do not, an emoji of two UTF-16
    // units, the separators and backslash that the formats treat specially, and text that looks
    // like a property line or the end of the event.
    const std::vector<std::u16string> pieces = {u"a", u"Z", u"会", u"议", u"ß",  u"Ж", u"😀",       u" ",
                                                u"=", u":", u";",  u",",  u"\\", u"1", u"DTEND:1", u"END:VEVENT"};
    std::mt19937 rng(23);
    // Both ends are included: pick(1, 12) is 1 plus a remainder of 0 to 11.
    auto pick = [&](int from, int to) { return from + int(rng() % unsigned(to - from + 1)); };
    std::vector<MemoEntry> memos;
    for (std::size_t n = 0; n < count; ++n) {
        std::u16string title;
        const int parts = pick(1, 14);
        for (int k = 0; k < parts; ++k) title += pieces[rng() % pieces.size()];
        // Fourteen pieces of up to ten units can reach 140, and the cut at 51 may fall between the
        // two units of the emoji.
        title.resize(std::min<std::size_t>(title.size(), 51));
        // A high surrogate left alone has no UTF-8 form and could not come back. It is dropped
        // before the trimming, which then also sees a space that stood in front of it.
        if (!title.empty() && title.back() >= 0xD800 && title.back() <= 0xDBFF) title.pop_back();
        // No leading or trailing space: the writers fold and trim there.
        while (!title.empty() && title.back() == u' ') title.pop_back();
        // An empty title is possible here, when the pieces were nothing but spaces.
        if (title.empty() || title.front() == u' ') title.insert(title.begin(), u'x');
        MemoEntry m = makeMemo(title, kStoragePhoneMemory);
        // Relies on the cycle constants being consecutive, with kCycleOnce the lowest and
        // kCycleNone the highest.
        m.cycle = std::uint16_t(pick(kCycleOnce, kCycleNone));
        // A weekly memo gets at least one of seven day bits, 127 being all of them. The other
        // cycles carry 0, which has to come back as 0.
        m.weekdays = m.cycle == kCycleWeekly ? std::uint8_t(pick(1, 127)) : 0;
        m.startYear = std::uint16_t(pick(2000, 2037)), m.startMonth = std::uint8_t(pick(1, 12));
        // Days stop at 28 so that the date exists in any month, February included.
        m.startDay = std::uint8_t(pick(1, 28)), m.startHour = std::uint8_t(pick(0, 23));
        m.startMinute = std::uint8_t(pick(0, 59));
        // The end is drawn without looking at the start, so a memo may end before it begins; its
        // fields must still survive.
        m.endYear = std::uint16_t(m.startYear + pick(0, 1)), m.endMonth = std::uint8_t(pick(1, 12));
        m.endDay = std::uint8_t(pick(1, 28)), m.endHour = std::uint8_t(pick(0, 23));
        m.endMinute = std::uint8_t(pick(0, 59));
        m.alarmYear = m.startYear, m.alarmMonth = m.startMonth, m.alarmDay = std::uint8_t(pick(1, 28));
        m.alarmHour = std::uint8_t(pick(0, 23)), m.alarmMinute = std::uint8_t(pick(0, 59));
        // The flag is compared after import, so it has to follow the title: ß (0xDF) alone leaves
        // it 0, Ж (0x416) makes it 1.
        m.wideText = std::any_of(title.begin(), title.end(), [](char16_t c) { return c > 0xFF; }) ? 1 : 0;
        memos.push_back(m);
    }
    return memos;
}

void expectSameMemo(const MemoEntry& a, const MemoEntry& b, const std::string& where) {
    EXPECT_EQ(textOf(b.title), textOf(a.title)) << where;
    EXPECT_EQ(b.wideText, a.wideText) << where;
    EXPECT_EQ(b.cycle, a.cycle) << where;
    EXPECT_EQ(b.weekdays, a.weekdays) << where;
    EXPECT_EQ((CalendarTime{b.alarmYear, b.alarmMonth, b.alarmDay, b.alarmHour, b.alarmMinute}),
              (CalendarTime{a.alarmYear, a.alarmMonth, a.alarmDay, a.alarmHour, a.alarmMinute}))
        << where;
    EXPECT_EQ((CalendarTime{b.startYear, b.startMonth, b.startDay, b.startHour, b.startMinute}),
              (CalendarTime{a.startYear, a.startMonth, a.startDay, a.startHour, a.startMinute}))
        << where;
    EXPECT_EQ((CalendarTime{b.endYear, b.endMonth, b.endDay, b.endHour, b.endMinute}),
              (CalendarTime{a.endYear, a.endMonth, a.endDay, a.endHour, a.endMinute}))
        << where;
}

TEST(MemoRoundTrip, EveryFieldComesBackFromVcs) {
    // POSIX counts offsets westward, so CST-8 is eight hours ahead of UTC. A memo at 03:00 is
    // 19:00 of the previous day in UTC, and import has to bring the date back as well.
    TimeZone zone("CST-8");
    for (const MemoEntry& memo : generatedMemos(1500)) {
        const std::string bytes = eventFromMemo(memo).toBytes();
        const VcsFile file = readVCalendar(bytes);
        ASSERT_TRUE(file.refused.empty()) << bytes;
        // Has to stop the test on failure, since events[0] is read next.
        ASSERT_EQ(file.events.size(), 1u) << bytes;
        expectSameMemo(memo, memoFromEvent(file.events[0]), bytes);
    }
}

// One calendar holds all the memos here, so their order is tested too: the memo at index i is
// compared with the one read at i.
TEST(MemoRoundTrip, EveryFieldComesBackFromIcs) {
    TimeZone zone("CST-8");
    const std::vector<MemoEntry> memos = generatedMemos(1500);
    const std::string bytes = writeICalendar(memos, "20261215T120000Z");
    const IcsFile file = readICalendar(bytes);
    ASSERT_TRUE(file.refused.empty());
    ASSERT_EQ(file.memos.size(), memos.size());
    for (std::size_t i = 0; i < memos.size(); ++i) expectSameMemo(memos[i], file.memos[i], std::to_string(i));
}

// The example of the report: 09:30 to 10:45 with an alarm at 09:15 is
// written as 09:30 to 10:45, the alarm apart.
TEST(MemoRoundTrip, TimesAreTheMemosOwnAndTheAlarmIsApart) {
    TimeZone zone("UTC0");
    MemoEntry m = makeMemo(u"Review");
    m.cycle = kCycleOnce;
    m.startYear = m.endYear = 2027, m.startMonth = m.endMonth = 3, m.startDay = m.endDay = 2;
    m.startHour = 9, m.startMinute = 30, m.endHour = 10, m.endMinute = 45;
    m.alarmYear = 2027, m.alarmMonth = 3, m.alarmDay = 2, m.alarmHour = 9, m.alarmMinute = 15;
    const std::string ics = writeICalendar({m}, "20261215T120000Z");
    // The CR LF in each expected string pins the end of the line, so a value with anything behind
    // it does not match.
    for (const char* line :
         {"DTSTART:20270302T093000Z\r\n", "DTEND:20270302T104500Z\r\n", "TRIGGER;VALUE=DATE-TIME:20270302T091500Z\r\n"})
        EXPECT_NE(ics.find(line), std::string::npos) << line << ics;
    const std::string vcs = eventFromMemo(m).toBytes();
    for (const char* line :
         {"DTSTART:20270302T093000Z\r\n", "DTEND:20270302T104500Z\r\n", "AALARM:20270302T091500Z\r\n"})
        EXPECT_NE(vcs.find(line), std::string::npos) << line << vcs;
}

// An RRULE's end is the memo's end date; a count is turned into the day of
// its last time.
TEST(MemoRoundTrip, IcsRepetitionEndsBecomeTheEndDate) {
    TimeZone zone("UTC0");
    // The event runs from 09:00 to 10:00 on Monday the 6th. Five daily times are the 6th to the
    // 10th; three on Mondays and Wednesdays are the 6th, 8th and 13th. UNTIL gives only the date,
    // the 10:00 still coming from DTEND. A count of 1 is no repetition, hence kCycleOnce, and a
    // rule without an end keeps DTEND's date.
    struct Row {
        const char* rule;
        std::uint16_t cycle;
        CalendarTime end;
        bool refused;
    } rows[] = {
        {"FREQ=DAILY;COUNT=5", kCycleDaily, {2025, 1, 10, 10, 0}, false},
        {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=3", kCycleWeekly, {2025, 1, 13, 10, 0}, false},
        {"FREQ=DAILY;UNTIL=20250120T000000Z", kCycleDaily, {2025, 1, 20, 10, 0}, false},
        {"FREQ=MONTHLY;COUNT=1", kCycleOnce, {2025, 1, 6, 10, 0}, false},
        {"FREQ=MONTHLY", kCycleMonthly, {2025, 1, 6, 10, 0}, false},
        {"FREQ=DAILY;COUNT=x", 0, {}, true},
    };
    for (const Row& row : rows) {
        // 6 January 2025 is a Monday.
        const std::string file = std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20250106T090000Z\r\n") +
                                 "DTEND:20250106T100000Z\r\nSUMMARY:x\r\nRRULE:" + row.rule +
                                 "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const IcsFile read = readICalendar(file);
        ASSERT_EQ(read.refused.size(), row.refused ? 1u : 0u) << row.rule;
        // A refused row yields no memo, so at(0) would throw.
        if (row.refused) continue;
        const MemoEntry& m = read.memos.at(0);
        EXPECT_EQ(m.cycle, row.cycle) << row.rule;
        EXPECT_EQ((CalendarTime{m.endYear, m.endMonth, m.endDay, m.endHour, m.endMinute}), row.end) << row.rule;
    }
}

// A calendar that ends inside its objects is an error with the line the
// object began on, not an empty success.
TEST(MemoRoundTrip, IcsEndingInsideAnObjectIsNamed) {
    std::string file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 20000; ++i) file += "BEGIN:VEVENT\r\n";
    const IcsFile read = readICalendar(file);
    EXPECT_TRUE(read.memos.empty());
    ASSERT_EQ(read.refused.size(), 1u);  // once, at the first object left open
    EXPECT_EQ(read.refused[0].problem, IcsProblem::Unclosed);
    EXPECT_EQ(read.refused[0].line, 3);
    const IcsFile calendarOnly = readICalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
    ASSERT_EQ(calendarOnly.refused.size(), 1u);
    EXPECT_EQ(calendarOnly.refused[0].problem, IcsProblem::Unclosed);
    EXPECT_EQ(calendarOnly.refused[0].line, 1);
}

}  // namespace
}  // namespace korven::store
