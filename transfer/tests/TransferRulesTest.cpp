// The pure rules of the copy and the synchronisation.
#include <cstring>

#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "transfer/EntryCopy.h"
#include "transfer/MemoCopy.h"
#include "transfer/MemoFiles.h"
#include "transfer/MemoSync.h"

namespace korven::transfer {
namespace {

using store::setText;
using store::textOf;

// Group 3 is expected in no copy, so a group carried over by mistake fails the checks. The nonzero
// reserved value and the email likewise show whether a copy keeps or drops them.
PhonebookEntry entry(std::u16string_view mobile, std::u16string_view home, std::u16string_view office,
                     std::u16string_view fax = {}) {
    PhonebookEntry e{};
    e.location = kStorageComputer;
    e.componentReserved[0] = 7;
    e.groupId = 3;
    setText(e.name, u"张三");
    setText(e.mobile, mobile);
    setText(e.home, home);
    setText(e.office, office);
    setText(e.fax, fax);
    setText(e.email, u"z@x.cn");
    return e;
}

TEST(EntryCopy, ASimGetsOneEntryPerNumberInMobileHomeOfficeFaxOrder) {
    struct Case {
        PhonebookEntry source;
        std::uint16_t sim;
        std::uint32_t group;
        std::vector<std::u16string> mobiles;
    };
    // Empty fields are skipped and the rest keep their order: home 021 and fax 0755 give two
    // entries. The groups run from 19 for SIM 1 down to 16 for SIM 4, although the group passed to
    // copiesOf is 0.
    const Case cases[] = {
        {entry(u"138", u"021", u"010"), kStorageSim1, 19, {u"138", u"021", u"010"}},
        {entry(u"", u"021", u"", u"0755"), kStorageSim2, 18, {u"021", u"0755"}},
        {entry(u"", u"", u"", u"0755"), kStorageSim3, 17, {u"0755"}},
        {entry(u"", u"", u""), kStorageSim4, 16, {u"0"}},
    };
    for (const Case& c : cases) {
        const std::vector<PhonebookEntry> copies = copiesOf(c.source, c.sim, 0);
        ASSERT_EQ(copies.size(), c.mobiles.size()) << c.sim;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const PhonebookEntry& e = copies[i];
            EXPECT_EQ(textOf(e.mobile), c.mobiles[i]);
            EXPECT_EQ(textOf(e.name), u"张三");
            EXPECT_EQ(e.location, c.sim);
            EXPECT_EQ(e.groupId, c.group);
            // Whatever field a number came from, its entry holds it as mobile; the other number
            // fields and the email must be empty.
            EXPECT_TRUE(textOf(e.home).empty() && textOf(e.office).empty() && textOf(e.fax).empty() &&
                        textOf(e.email).empty());
        }
    }
}

TEST(EntryCopy, TheComputerAndTheCardMemoryKeepEveryFieldButStorageAndGroup) {
    const PhonebookEntry source = entry(u"138", u"021", u"010", u"0755");
    for (std::uint16_t target : {kStorageComputer, kStoragePhoneMemory}) {
        const std::vector<PhonebookEntry> copies = copiesOf(source, target, 5);
        ASSERT_EQ(copies.size(), 1u);
        PhonebookEntry expected = source;
        expected.location = target;
        expected.groupId = 5;
        // Comparing the raw bytes also covers what no single check names, such as
        // componentReserved.
        EXPECT_EQ(std::memcmp(&copies[0], &expected, sizeof expected), 0);
    }
    // No mobile, home or office number: "0" as the mobile number; a fax alone does not count.
    EXPECT_EQ(textOf(copiesOf(entry(u"", u"", u"", u"0755"), kStoragePhoneMemory, 0)[0].mobile), u"0");
}

TEST(EntryCopy, TheFirstGroupIsTheDefaultOnlyFromFiveGroupsOn) {
    store::CInfoStore s;
    // Four groups with ids 11 to 14 still give 0. The fifth has id 40, and then 11, the first one
    // added, is the answer.
    for (std::uint32_t id = 1; id <= 4; ++id) {
        GroupRecord g{};
        g.id = id + 10;
        s.addGroup(g);
    }
    EXPECT_EQ(defaultGroupId(s), 0u);
    GroupRecord fifth{};
    fifth.id = 40;
    s.addGroup(fifth);
    EXPECT_EQ(defaultGroupId(s), 11u);
}

// The hour and minute of start go to the alarm only, and the time of end is not used: startHour,
// endHour and their minutes stay 0.
MemoEntry memo(std::uint16_t cycle, store::CalendarTime start, store::CalendarTime end,
               std::u16string_view title = u"t") {
    MemoEntry m{};
    m.cycle = cycle;
    m.startYear = start.year;
    m.startMonth = start.month;
    m.startDay = start.day;
    m.alarmYear = start.year;
    m.alarmMonth = start.month;
    m.alarmDay = start.day;
    m.alarmHour = start.hour;
    m.alarmMinute = start.minute;
    m.endYear = end.year;
    m.endMonth = end.month;
    m.endDay = end.day;
    setText(m.title, title);
    return m;
}

TEST(MemoCopy, TheCardRefusesAOnceReminderDueWithinTwoMinutesAndAnEndBeforeItsStart) {
    // One minute before the new year, so day, month and year all change on the way to the alarm.
    // For a once reminder 00:00 is one minute off and refused, 00:01 is two and accepted.
    const store::CalendarTime now{2026, 12, 31, 23, 59};
    const store::CalendarTime inOneMinute{2027, 1, 1, 0, 0};
    const store::CalendarTime inTwoMinutes{2027, 1, 1, 0, 1};
    struct Case {
        MemoEntry m;
        std::optional<unsigned> refusal;
    };
    // Cycle 1 is the once reminder. The last memo breaks both rules, as its alarm is past and its
    // end lies before its start, and the time refusal is the one expected.
    const Case cases[] = {
        {memo(1, inOneMinute, inOneMinute), kTextMemoTimePassed},
        {memo(2, inOneMinute, inOneMinute), std::nullopt},  // daily: no matter
        {memo(1, inTwoMinutes, inTwoMinutes), std::nullopt},
        {memo(3, {2027, 3, 2, 8, 0}, {2027, 3, 1, 0, 0}), kTextEndBeforeStart},
        {memo(1, {2026, 1, 1, 8, 0}, {2025, 1, 1, 0, 0}), kTextMemoTimePassed},  // the first refusal counts
    };
    for (const Case& c : cases) EXPECT_EQ(cardRefusal(c.m, now), c.refusal) << c.m.cycle << " " << int(c.m.startDay);
}

TEST(MemoCopy, MinutesCountAcrossMonthsYearsAndLeapDays) {
    for (store::CalendarTime t : {store::CalendarTime{2024, 2, 29, 23, 59}, store::CalendarTime{1999, 12, 31, 0, 0},
                                  store::CalendarTime{2026, 12, 15, 21, 51}})
        EXPECT_EQ(fromMinutes(minutesOf(t)), t);
    // The round trips show only that the two functions undo each other; this also needs 28
    // February 23:59 and 29 February 00:00 to be one minute apart.
    EXPECT_EQ(fromMinutes(minutesOf({2024, 2, 28, 23, 59}) + 1), (store::CalendarTime{2024, 2, 29, 0, 0}));
}

TEST(MemoSync, MemosMatchOnAlarmDateHourMinuteAndTitleOnly) {
    const MemoEntry a = memo(1, {2026, 12, 24, 18, 30}, {2026, 12, 24, 0, 0}, u"晚会");
    MemoEntry other = a;
    other.cycle = 4;
    other.location = 2;
    other.endDay = 30;
    EXPECT_TRUE(memosMatch(a, other));
    // Reset from a before each change, so just one field differs at a time.
    other = a;
    other.alarmMinute = 31;
    EXPECT_FALSE(memosMatch(a, other));
    other = a;
    setText(other.title, u"晚会 ");
    EXPECT_FALSE(memosMatch(a, other));
    other = a;
    other.alarmYear = 2027;
    EXPECT_FALSE(memosMatch(a, other));
}

TEST(MemoFiles, ASelectionFitsWhileItsDialogTextStaysWithinTheBuffer) {
    // Folder "/d" + NUL, then names of 9 characters + NUL each, and a final NUL.
    std::vector<std::filesystem::path> files;
    // Each name takes 10 characters with its NUL. If the bound were 104, fit would be (104 - 4) /
    // 10 = 10, and 3 + 100 + 1 fills it exactly. The division rounds down, leaving at most 9
    // characters, so one more name of this length cannot fit.
    const std::size_t fit = (kImportSelectionChars - 3 - 1) / 10;
    for (std::size_t i = 0; i < fit; ++i) files.push_back("/d/" + std::to_string(100000 + i) + ".vc");
    EXPECT_TRUE(selectionFits(files));
    files.push_back("/d/x12345678");
    EXPECT_FALSE(selectionFits(files));
    EXPECT_TRUE(selectionFits({}));
}

}  // namespace
}  // namespace korven::transfer
