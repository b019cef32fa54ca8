// The entry and memo editors' rules: storages, keys, numbers, groups, the
// checks of OK in their order, the records they fill, and the card's time.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "browser/rules/EntryRules.h"
#include "browser/rules/MemoRules.h"
#include "contracts/StorageLocation.h"
#include "store/FixedText.h"

using namespace korven;
using namespace korven::browser;

// The list position and the storage flag must convert both ways without loss. The flags are not
// evenly spaced: after 0x8 comes 0x100, so a plain shift by the index would fail for the last two.
TEST(EntryRules, StorageIndexAndFlagMapBothWays) {
    const std::uint16_t flags[] = {0x1, 0x2, 0x4, 0x8, 0x100, 0x200};
    for (int i = 0; i < kStorageIndexCount; ++i) {
        EXPECT_EQ(storageFlagOfIndex(i), flags[i]);
        EXPECT_EQ(storageIndexOfFlag(flags[i]), i);
    }
    // Positions outside the list give flag 0, and a bit that is no storage gives an empty
    // optional.
    EXPECT_EQ(storageFlagOfIndex(6), 0);
    EXPECT_EQ(storageFlagOfIndex(-1), 0);
    EXPECT_FALSE(storageIndexOfFlag(0x10));
    // Computer and card memory are offered even with no SIM. Mask 0x5 has bits 0 and 2 set, for
    // the first and third SIM, which adds positions 2 and 4.
    EXPECT_EQ(offeredStorageIndices(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(offeredStorageIndices(0x5), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(offeredStorageIndices(0xF), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(usedFreeText(u"已用%d/可用%d", 3, 250), u"已用3/可用247");
    // 5 - 9 would be -4; the free count stops at 0.
    EXPECT_EQ(usedFreeText(u"Used %d/Free %d", 9, 5), u"Used 9/Free 0") << "never a negative free count";
}

// The storage flag sits in the low word of the list's category code: 0x10200 has 0x200, which is
// position 5. The root's low word 0xFFFF names no single storage and falls back to the computer.
TEST(EntryRules, NewEntriesStartInTheListsStorage) {
    EXPECT_EQ(newEntryStorageIndex(0x10200), 5);
    EXPECT_EQ(newEntryStorageIndex(0x10100), 4);
    EXPECT_EQ(newEntryStorageIndex(0x10008), 3);
    EXPECT_EQ(newEntryStorageIndex(0x10004), 2);
    EXPECT_EQ(newEntryStorageIndex(0x10002), 1);
    EXPECT_EQ(newEntryStorageIndex(0x10001), 0);
    EXPECT_EQ(newEntryStorageIndex(0x1FFFF), 0) << "the root";
    EXPECT_TRUE(newMemoOnCard(0x20002));
    // 0xFFFF also has the card's bit 0x2 set, so a bare bit test would wrongly put a memo from the
    // root on the card.
    EXPECT_FALSE(newMemoOnCard(0x2FFFF));
    EXPECT_FALSE(newMemoOnCard(0x20001));
}

TEST(EntryRules, NumberAndEmailKeys) {
    for (char16_t c : std::u16string(u"0123456789#*+NPW")) EXPECT_TRUE(numberCharAccepted(c)) << char(c);
    // Lower-case p, n and w are refused, and so are digits outside ASCII: U+0661 is an
    // Arabic-Indic one and U+FF11 a full-width one. A check by Unicode digit class would let both
    // in.
    for (char16_t c : std::u16string(u"pnw -()a,.\u0661\uFF11")) EXPECT_FALSE(numberCharAccepted(c)) << int(c);
    for (char16_t c : std::u16string(u"\\`~")) EXPECT_FALSE(emailCharAccepted(c));
    for (char16_t c : std::u16string(u"a@._-+张")) EXPECT_TRUE(emailCharAccepted(c));
}

TEST(EntryRules, ValidNumbers) {
    struct Case {
        const char16_t* number;
        bool valid;
    };
    // An empty number counts as valid here; whether an entry may go without a number is a separate
    // check, which gives NoNumber.
    const Case cases[] = {
        {u"", true},          {u"+8613800138000", true}, {u"*#06#", true},         {u"12345P678W9", true},
        {u"138 0013", false}, {u"12p3", false},          {u"\uFF11\uFF12", false}, {u"12-34", false}};
    for (const Case& c : cases) EXPECT_EQ(isValidNumber(c.number), c.valid);
}

TEST(EntryRules, GroupListPerStorage) {
    // The last two names are the SIM groups. The third argument below says how many such names end
    // the list, and the fourth is the group wanted.
    const std::vector<std::u16string> names{u"Family", u"Work", u"sim1", u"SIM2"};
    // Computer: no selection, disabled.
    GroupChoice c = groupChoiceFor(0, names, 2, 1);
    EXPECT_EQ(c.selection, -1);
    EXPECT_FALSE(c.enabled);
    // Card memory: the fixed SIM groups at the end are left out.
    c = groupChoiceFor(1, names, 2, 1);
    // Four names less two SIM groups leave two, so the wanted position 1 is still there.
    EXPECT_EQ(c.names, (std::vector<std::u16string>{u"Family", u"Work"}));
    EXPECT_EQ(c.selection, 1);
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(groupChoiceFor(1, names, 2, 3).selection, 0) << "out of range: the first";
    // A SIM group count of 0 is taken as 1, so 4 - 1 = 3 names remain.
    EXPECT_EQ(groupChoiceFor(1, names, 0, 3).names.size(), 3u) << "at least one SIM group";
    EXPECT_EQ(groupChoiceFor(1, {u"SIM1"}, 1, 0).selection, -1) << "nothing left to choose";
    // A SIM: all names, its own group chosen without case, disabled.
    c = groupChoiceFor(2, names, 2, 0);
    EXPECT_EQ(c.names, names);
    // Storage position 2 is the first SIM, and "sim1" at position 2 of the names matches it
    // whatever the case.
    EXPECT_EQ(c.selection, 2);
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(groupChoiceFor(3, names, 2, 0).selection, 3);
    EXPECT_EQ(groupChoiceFor(5, names, 2, 0).selection, 3) << "no SIM4 group: the last";
}

// Most rows carry more than one fault, so the expected value shows which check comes first: the
// numbers, then the room in the storage, then whether there is any number.
TEST(EntryRules, ChecksOfOkInTheirOrder) {
    auto fields = [](std::u16string mobile, std::u16string home, std::u16string office, std::u16string email) {
        return EntryFields{u"Name", std::move(mobile), std::move(home), std::move(office), std::move(email), u""};
    };
    // A fill is used count, then total: 250 of 250 is full, 10 of 250 has room.
    const StorageFill full{250, 250}, room{10, 250};
    struct Case {
        EntryFields f;
        bool isNew;
        int storage;
        std::optional<StorageFill> fill;
        EntryCheck expected;
    };
    // The sixth row has neither number nor room and must report the full card. The seventh is an
    // existing entry, which takes no new place, so a full card does not stop it. An e-mail address
    // alone is enough for an entry on the computer.
    const Case cases[] = {
        {fields(u"138 00", u"x", u"", u""), true, 1, full, EntryCheck::BadMobile},
        {fields(u"138", u"x", u"y", u""), true, 1, full, EntryCheck::BadHome},
        {fields(u"138", u"", u"p", u""), true, 0, {}, EntryCheck::BadOffice},
        {fields(u"138", u"", u"", u""), true, 1, full, EntryCheck::CardMemoryFull},
        {fields(u"138", u"", u"", u""), true, 3, full, EntryCheck::SimFull},
        {fields(u"", u"", u"", u""), true, 1, full, EntryCheck::CardMemoryFull},
        {fields(u"138", u"", u"", u""), false, 1, full, EntryCheck::Ok},
        {fields(u"138", u"", u"", u""), true, 1, room, EntryCheck::Ok},
        {fields(u"", u"", u"", u"a@b.c"), true, 0, {}, EntryCheck::Ok},
        {fields(u"", u"", u"", u""), true, 0, {}, EntryCheck::NoNumber},
        {fields(u"", u"", u"", u""), false, 2, room, EntryCheck::NoNumber},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(checkEntry(cases[i].f, cases[i].isNew, cases[i].storage, cases[i].fill), cases[i].expected) << i;
}

TEST(EntryRules, FillsTheRecordAndKeepsTheComponentsBytes) {
    PhonebookEntry e{};
    // These bytes are set before the fill and checked after it, so a fillEntry that cleared the
    // whole record would fail here.
    e.componentReserved[3] = 0x5A;
    e.reserved10[1] = 0x11;
    // Home stands before office in EntryFields; the different numbers 010 and 020 show up a swap
    // of the two.
    fillEntry(e, {u"张伟", u"138", u"010", u"020", u"z@w.cn", u""}, kStorageSim2, 18);
    EXPECT_EQ(e.location, kStorageSim2);
    EXPECT_EQ(e.groupId, 18u);
    EXPECT_EQ(store::textOf(e.name), u"张伟");
    EXPECT_EQ(store::textOf(e.home), u"010");
    EXPECT_EQ(store::textOf(e.office), u"020");
    EXPECT_EQ(e.componentReserved[3], 0x5A);
    EXPECT_EQ(e.reserved10[1], 0x11);
    EXPECT_EQ(fieldsOf(e).email, u"z@w.cn");
    // The second fill goes into the same record: 300 characters are cut to 240, and the empty
    // mobile must overwrite the old 138, or the "0" expected below would not appear.
    fillEntry(e, {std::u16string(300, u'a'), u"", u"", u"", u"x@y", u""}, kStorageComputer, 1);
    EXPECT_EQ(store::textOf(e.name).size(), 240u);
    giveNumberForCard(e);
    EXPECT_EQ(store::textOf(e.mobile), u"0") << "the card wants a number";
}

namespace {

// Members of LocalTime not set here keep their defaults.
platform::LocalTime at(int y, int mo, int d, int h, int mi, int s = 0) {
    platform::LocalTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

// Leaves card false and weekdays 0; a test that needs them sets them afterwards.
MemoFields memo(int cycle, MemoDate start, MemoDate end, int hour, int minute) {
    MemoFields f;
    f.cycle = cycle;
    f.start = start;
    f.end = end;
    f.hour = hour;
    f.minute = minute;
    f.title = u"T";
    return f;
}

}  // namespace

TEST(MemoRules, CardTimeIsTheComputersMinusTheOffset) {
    // One hour back from 00:30:05 on 1 January crosses the day, the month and the year at once.
    const platform::LocalTime t = cardTime(at(2027, 1, 1, 0, 30, 5), std::chrono::seconds(3600));
    EXPECT_EQ(wallSeconds(t), wallSeconds(at(2026, 12, 31, 23, 30, 5)));
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.day, 31);
    // The offset is -86399 seconds, and subtracting it adds almost a day: 23:59:59 on the same 1
    // March.
    const platform::LocalTime leap = cardTime(at(2028, 3, 1, 0, 0), std::chrono::seconds(-86400 + 1));
    EXPECT_EQ(leap.month, 3);
    // One second before 1 March 2028 is 29 February, as 2028 is a leap year.
    EXPECT_EQ(cardTime(at(2028, 3, 1, 0, 0), std::chrono::seconds(1)).day, 29);
}

TEST(MemoRules, ChecksOfOkInTheirOrder) {
    // The 30 seconds matter: two minutes on is 10:02:30, so an alarm at 10:01 has expired and one
    // at 10:03 is accepted.
    const platform::LocalTime now = at(2026, 12, 15, 10, 0, 30);
    const MemoDate today{2026, 12, 15}, tomorrow{2026, 12, 16}, yesterday{2026, 12, 14};
    struct Case {
        MemoFields f;
        bool isNew, card;
        std::optional<StorageFill> fill;
        MemoCheck expected;
    };
    // Cycle 1 repeats, so the same 10:01 passes there. In the fifth row the start is tomorrow and
    // cannot have expired, which leaves the end before it as the fault. A full card stops a new
    // memo but not a changed one.
    const Case cases[] = {
        {memo(kCycleOnce, today, today, 10, 1), true, false, {}, MemoCheck::Expired},
        {memo(kCycleOnce, today, today, 10, 3), true, false, {}, MemoCheck::Ok},
        {memo(1, today, today, 10, 1), true, false, {}, MemoCheck::Ok},
        {memo(1, today, yesterday, 10, 1), true, false, {}, MemoCheck::EndBeforeStart},
        {memo(kCycleOnce, tomorrow, today, 9, 0), true, false, {}, MemoCheck::EndBeforeStart},
        {memo(kCycleOnce, tomorrow, tomorrow, 9, 0), true, true, StorageFill{100, 100}, MemoCheck::CardFull},
        {memo(kCycleOnce, tomorrow, tomorrow, 9, 0), false, true, StorageFill{100, 100}, MemoCheck::Ok},
        {memo(kCycleOnce, tomorrow, tomorrow, 9, 0), true, true, StorageFill{99, 100}, MemoCheck::Ok},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The table is const, so the card flag goes into a copy.
        MemoFields f = cases[i].f;
        f.card = cases[i].card;
        EXPECT_EQ(checkMemo(f, cases[i].isNew, cases[i].fill, now), cases[i].expected) << i;
    }
}

// Ties newMemoTimes to checkMemo: what the dialog proposes must still pass when OK is pressed a
// little later.
TEST(MemoRules, ANewMemosDefaultsPassTheChecksOfOk) {
    struct Case {
        platform::LocalTime now;
        MemoDate day;
        int hour, minute;
    };
    // Seconds are ignored: 10:00:59 still gives 10:05. At 10:01 the earliest choice is 10:06,
    // which rounds up to 10:10. 23:57 leads to 00:02 and then 00:05, so the date moves as well,
    // over the year's end and to the leap day.
    const Case cases[] = {
        {at(2026, 12, 15, 10, 0, 0), {2026, 12, 15}, 10, 5},  {at(2026, 12, 15, 10, 0, 59), {2026, 12, 15}, 10, 5},
        {at(2026, 12, 15, 10, 1, 0), {2026, 12, 15}, 10, 10}, {at(2026, 12, 15, 10, 4, 59), {2026, 12, 15}, 10, 10},
        {at(2026, 12, 15, 23, 57, 0), {2026, 12, 16}, 0, 5},  {at(2026, 12, 31, 23, 58, 30), {2027, 1, 1}, 0, 5},
        {at(2028, 2, 28, 23, 56, 0), {2028, 2, 29}, 0, 5},
    };
    for (const Case& c : cases) {
        const NewMemoTimes t = newMemoTimes(c.now);
        EXPECT_EQ(std::tuple(t.start.year, t.start.month, t.start.day), std::tuple(c.day.year, c.day.month, c.day.day));
        EXPECT_EQ(std::tuple(t.end.year, t.end.month, t.end.day), std::tuple(c.day.year, c.day.month, c.day.day));
        EXPECT_EQ(std::pair(t.hour, t.minute), std::pair(c.hour, c.minute));
        // Accepted once only, even when OK is pressed two minutes later.
        const MemoFields f = memo(kCycleOnce, t.start, t.end, t.hour, t.minute);
        // The tightest row is 10:00:59: two minutes later it is 10:02:59, and the two minutes
        // checkMemo asks for end at 10:04:59, one second before the alarm.
        const platform::LocalTime later = wallTime(wallSeconds(c.now) + 120);
        EXPECT_EQ(checkMemo(f, true, {}, later), MemoCheck::Ok);
    }
}

// The wish for the card counts only when the card answers and has room. In the last row the
// computer is chosen, yet the card stays open to the user.
TEST(MemoRules, StorageWhenTheDialogOpens) {
    struct Case {
        bool want, inCard, answers;
        std::optional<StorageFill> fill;
        bool card, enabled;
    };
    // The second and third rows differ in whether the card answers: a silent card loses even its
    // own memo's radio, while an answering one keeps the memo although it is full.
    const Case cases[] = {
        {true, false, false, {}, false, false},  // no card: the computer only
        {true, true, false, {}, false, false},
        {false, true, true, StorageFill{5, 5}, true, true},  // a memo in the card keeps it
        {true, false, true, StorageFill{5, 5}, false, false},  // full card
        {true, false, true, StorageFill{0, 0}, true, true},  // total 0 is not full
        {true, false, true, StorageFill{4, 5}, true, true},
        {false, false, true, StorageFill{4, 5}, false, true},
    };
    for (const Case& c : cases) {
        const MemoStorage s = memoStorageAtOpen(c.want, c.inCard, c.answers, c.fill);
        EXPECT_EQ(s.card, c.card);
        EXPECT_EQ(s.cardEnabled, c.enabled);
    }
}

TEST(MemoRules, FillsTheRecordAsTheEditorDoes) {
    // One record is filled twice in this test, so the second half also shows that values of the
    // first fill are replaced.
    MemoEntry m{};
    m.componentReserved[0] = 7;
    m.startHour = 9;  // from a vCalendar import: kept
    MemoFields f = memo(kCycleWeekly, {2027, 2, 3}, {2027, 3, 4}, 18, 45);
    f.card = true;
    // 0x41 has bits 0 and 6 set, Sunday and Saturday, the two ends of the mask.
    f.weekdays = 0x41;
    f.title = u"周会";
    fillMemo(m, f);
    EXPECT_EQ(m.location, kStoragePhoneMemory);
    // The record holds position + 1, so weekly, position 2, is stored as 3; fieldsOf has to take
    // the 1 off again.
    EXPECT_EQ(m.cycle, 3);
    // The fields hold no alarm date of their own; 3 February comes from the start date.
    EXPECT_EQ(m.alarmYear, 2027);
    EXPECT_EQ(m.alarmMonth, 2);
    EXPECT_EQ(m.alarmDay, 3);
    EXPECT_EQ(m.alarmHour, 18);
    EXPECT_EQ(m.alarmMinute, 45);
    EXPECT_EQ(m.endMonth, 3);
    EXPECT_EQ(m.endDay, 4);
    EXPECT_EQ(m.weekdays, 0x41);
    EXPECT_EQ(m.fromEditor, 1u);
    // Set because the title has characters above U+00FF; the plain title further down must set it
    // back to 0.
    EXPECT_EQ(m.wideText, 1u);
    EXPECT_EQ(m.componentReserved[0], 7);
    EXPECT_EQ(m.startHour, 9);
    const MemoFields back = fieldsOf(m);
    EXPECT_EQ(back.cycle, kCycleWeekly);
    EXPECT_EQ(back.weekdays, 0x41u);
    EXPECT_EQ(back.title, u"周会");

    f.cycle = 3;  // monthly: no days
    f.card = false;
    f.title = u"Plain";
    fillMemo(m, f);
    // f.weekdays is still 0x41, so the 0 shows that the cycle decides and the old mask in the
    // record is wiped.
    EXPECT_EQ(m.weekdays, 0);
    EXPECT_EQ(m.cycle, 4);
    EXPECT_EQ(m.wideText, 0u);
    EXPECT_EQ(m.location, kStorageComputer);
    EXPECT_TRUE(dayBoxesEnabled(kCycleWeekly));
    EXPECT_FALSE(dayBoxesEnabled(3));
}
