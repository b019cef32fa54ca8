// The information window's rules without a window: the tree, the rows and
// their texts, command enabling, the context menu and the list actions.
#include <gtest/gtest.h>

#include "browser/rules/CategoryTree.h"
#include "browser/rules/InfoCommands.h"
#include "browser/rules/ListActions.h"
#include "browser/rules/ListRows.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringTable.h"
#include "store/FixedText.h"
#include "store/tests/StoreTestSupport.h"

using namespace korven;
using namespace korven::browser;
using namespace korven::resources;
using korven::store::test::makeEntry;
using korven::store::test::makeMemo;

namespace {

// Handed to RowTextContext as the text lookup, so the cells compared below carry texts from the
// resource table.
std::u16string builtin(unsigned id) { return string(id); }

// Takes only the level it is given, not the children, so a test calls it once for the roots and
// again for each root's children.
std::vector<std::uint32_t> codes(const std::vector<TreeItem>& items) {
    std::vector<std::uint32_t> out;
    for (const TreeItem& i : items) out.push_back(i.code);
    return out;
}

// "New,-,Copy,..." with a "!" after a greyed item and the sub-menu in braces.
std::string describe(const std::vector<ContextItem>& items) {
    std::string out;
    for (const ContextItem& i : items) {
        if (!out.empty()) out += ',';
        if (i.isSeparator()) {
            out += '-';
            continue;
        }
        // An item whose command is 0 is written by its text id instead. The "!" comes before the
        // brace, so a greyed head with one live item reads "63206!{32816}".
        out += std::to_string(i.command ? i.command : i.textId);
        if (!i.enabled) out += '!';
        if (!i.items.empty()) out += '{' + describe(i.items) + '}';
    }
    return out;
}

} // namespace

// The store stays empty, so the tree depends only on the store's own nodes, the calendar flag and
// the SIM mask.
TEST(CategoryTree, ShowsPhonebookAndCalendarForTheSimsPresent) {
    store::CInfoStore s;
    struct Row {
        bool calendar;
        // One bit per SIM storage: bit 0 is 0x10004, bit 1 is 0x10008, bit 2 is 0x10100 and bit 3
        // is 0x10200. Mask 5 is bits 0 and 2, so 0x10004 and 0x10100 appear. Mask 0 still shows
        // 0x10004, while mask 2 shows 0x10008 without it.
        int mask;
        std::vector<std::uint32_t> roots;
        std::vector<std::uint32_t> phonebook;
    } rows[] = {
        {false, 0, {0x1FFFF}, {0x10001, 0x10002, 0x10004}},
        {false, 5, {0x1FFFF}, {0x10001, 0x10002, 0x10004, 0x10100}},
        {true, 15, {0x1FFFF, 0x2FFFF}, {0x10001, 0x10002, 0x10004, 0x10008, 0x10100, 0x10200}},
        {true, 2, {0x1FFFF, 0x2FFFF}, {0x10001, 0x10002, 0x10008}},
    };
    for (const Row& r : rows) {
        const auto tree = buildCategoryTree(s.nodes(), r.calendar, r.mask);
        EXPECT_EQ(codes(tree), r.roots) << r.mask;
        EXPECT_EQ(codes(tree[0].children), r.phonebook) << r.mask;
        EXPECT_EQ(tree[0].text, u"电话簿");
        EXPECT_EQ(tree[0].selectedImage, tree[0].image + 1);
        // The second root exists only with a calendar; without one there is no tree[1] to look at.
        if (r.calendar) {
            EXPECT_EQ(codes(tree[1].children), (std::vector<std::uint32_t>{0x20001, 0x20002}));
        }
    }
}

TEST(ListRows, StorageOrderNameOrderAndPlaceholdersPerStorage) {
    store::CInfoStore s;
    // Storages and names are added out of order on purpose, so the expected lists can only come
    // from the sorting in listRows and not from the order of insertion.
    s.addEntry(makeEntry(u"", kStoragePhoneMemory));
    s.addEntry(makeEntry(u"Zoe", kStorageComputer));
    s.addEntry(makeEntry(u"", kStorageComputer));
    s.addEntry(makeEntry(u"Adam", kStorageComputer));
    s.addEntry(makeEntry(u"", kStorageComputer));
    s.addEntry(makeEntry(u"Bob", kStorageSim1));
    RowTextContext c{&s, builtin, true};

    const auto all = listRows(s, 0x1FFFF);
    std::vector<std::u16string> names, places;
    for (const ListRow& r : all) {
        names.push_back(cellText(r, 1, c));
        places.push_back(cellText(r, 0, c));
    }
    // Within a storage the nameless entries come first, then the names in order. The placeholder
    // number starts again for each storage: the computer has 1 and 2, and the phone's single
    // nameless entry is 1 again.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"未知1", u"未知2", u"Adam", u"Zoe", u"未知1", u"Bob"}));
    EXPECT_EQ(places, (std::vector<std::u16string>{u"计算机", u"计算机", u"计算机", u"计算机", u"手机存储器", u"SIM卡1"}));
    // A single storage gives only its own rows: Bob is the one entry on SIM1, and nothing was
    // added for 0x10008. 0x3FFFF belongs to neither the phonebook nor the calendar and gives no
    // rows.
    EXPECT_EQ(listRows(s, 0x10004).size(), 1u);
    EXPECT_EQ(listRows(s, 0x10008).size(), 0u);
    EXPECT_TRUE(listRows(s, 0x3FFFF).empty());

    // The rows are not listed again. The storage text is worked out when the cell is asked for, so
    // the same phone row changes its text with the connection, while the computer's row does not.
    c.connected = false;
    EXPECT_EQ(cellText(all[4], 0, c), u"未连接设备");
    EXPECT_EQ(cellText(all[0], 0, c), u"计算机");
}

TEST(ListRows, MemoTextsAndColumns) {
    store::CInfoStore s;
    MemoEntry weekly = makeMemo(u"Meeting", kStoragePhoneMemory);
    weekly.cycle = 3;
    // Bit 1 is Monday and bit 5 is Friday, and the cell joins the two names with a comma.
    weekly.weekdays = 0b0100010;  // Monday, Friday
    weekly.startYear = 2026, weekly.startMonth = 1, weekly.startDay = 5;
    weekly.endYear = 2026, weekly.endMonth = 12, weekly.endDay = 31;
    weekly.alarmHour = 9, weekly.alarmMinute = 5;
    MemoEntry once = makeMemo(u"Once", kStorageComputer);
    // A weekday bit is set although the cycle is not weekly, so the empty cell further down shows
    // that the cycle decides and not the bits.
    once.cycle = 1;
    once.weekdays = 0b1;
    s.addMemo(weekly);
    s.addMemo(once);
    RowTextContext c{&s, builtin, true};
    const auto rows = listRows(s, 0x2FFFF);
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::u16string> cells;
    // The weekly memo was added first but is row 1, because the computer's rows come before the
    // phone's. Its single-digit month, day, hour and minute must come out padded, as in 2026-01-05
    // and 09:05.
    for (int i = 0; i < 7; ++i) cells.push_back(cellText(rows[1], i, c));
    EXPECT_EQ(cells, (std::vector<std::u16string>{u"手机存储器", u"Meeting", u"2026-01-05", u"2026-12-31", u"09:05",
                                                   u"每周提醒", u"周一,周五"}));
    EXPECT_EQ(cellText(rows[0], 6, c), u"");  // weekdays only for the weekly cycle

    const auto phonebook = listColumns(s, 0x10001);
    ASSERT_EQ(phonebook.size(), 7u);
    EXPECT_EQ(phonebook[5].name, u"电子邮件");  // fax removed
    EXPECT_EQ(listColumns(s, 0x20001).size(), 7u);
    EXPECT_TRUE(listColumns(s, 0x50000).empty());
}

// Edit wants one selected row and Delete at least one, each in a category that allows it. The
// exports look at the rows listed and not at the selection. Fields that a case leaves out keep the
// defaults of ListState.
TEST(InfoCommands, EnableRules) {
    struct Row {
        unsigned command;
        ListState state;
        bool enabled;
    } rows[] = {
        {kCmdLoadPhonebook, {.cardReady = false}, false},
        {kCmdLoadPhonebook, {.cardReady = true}, true},
        {kCmdFileOpen, {}, true},
        {kCmdNewEntry, {.category = 0x10001}, true},
        {kCmdNewEntry, {.category = 0x3FFFF}, false},
        {kCmdNewEntry, {.category = 0x40100}, false},
        {kCmdEdit, {.category = 0x10001, .selected = 1}, true},
        {kCmdEdit, {.category = 0x10001, .selected = 2}, false},
        {kCmdEdit, {.category = 0x40100, .selected = 1}, false},
        {kCmdDelete, {.category = 0x10002, .selected = 0}, false},
        {kCmdDelete, {.category = 0x10002, .selected = 3}, true},
        {kCmdDelete, {.category = 0x3FFFF, .selected = 3}, false},
        {kCmdCopy, {.selected = 1}, true},
        {kCmdCopy, {.selected = 0}, false},
        {kCmdSelectAll, {.rows = 0}, false},
        {kCmdSelectAll, {.rows = 1}, true},
        {kCmdCopyToComputer, {.category = 0x10001, .selected = 1}, false},
        {kCmdCopyToComputer, {.category = 0x10002, .selected = 1}, true},
        {kCmdCopyToSim1, {.category = 0x1FFFF, .selected = 1}, false},
        // A vCard goes into the one storage shown, a card's only while the card is ready.
        {kCmdImportVCard, {.category = 0x10001}, true},
        {kCmdImportVCard, {.category = 0x10004}, false},
        {kCmdImportVCard, {.category = 0x10004, .cardReady = true}, true},
        {kCmdImportVCard, {.category = 0x1FFFF, .cardReady = true}, false},
        {kCmdImportVCard, {.category = 0x20001}, false},
        {kCmdExportVCard, {.category = 0x1FFFF, .rows = 0}, false},
        {kCmdExportVCard, {.category = 0x1FFFF, .rows = 1}, true},
        {kCmdExportICalendar, {.category = 0x20002, .rows = 1}, true},
        {kCmdExportICalendar, {.category = 0x10002, .rows = 1}, false},
        {kCmdImportICalendar, {.category = 0x2FFFF}, true},
    };
    // The result is an optional, and an empty one equals neither true nor false, so a command
    // without a rule fails here even where false is expected.
    for (const Row& r : rows) EXPECT_EQ(infoCommandEnabled(r.command, r.state), r.enabled) << r.command;
    // No value means that these rules do not decide about the command, which is a different answer
    // from disabled.
    EXPECT_FALSE(infoCommandEnabled(kCmdInfoSync, {}).has_value());
}

// In the sub-menu the storage that is shown is greyed as a target: 32817 for 0x10002, 32818 for
// 0x10004. With a card, mask 5 leaves out 32819 and 32854; without a card all four SIM targets
// stay. A greyed head does not grey its items, which keep their own state.
TEST(InfoCommands, ContextMenuPerCategoryWithGreying) {
    // The number under which describe writes the head of the copy sub-menu; the braces after it
    // hold the target storages.
    const std::string copyTo = std::to_string(63206);
    struct Row {
        const char* name;
        ListState state;
        std::string menu;
    } rows[] = {
        {"phonebook root",
         {.category = 0x1FFFF, .selected = 1, .rows = 3, .clickOnRow = true},
         "32784,-,57634,-,32786,-,57642,-,64230,64231!,64865"},
        {"empty space, nothing selected",
         {.category = 0x1FFFF, .rows = 3},
         "32784,-,57634!,-,32786!,-,57642,-,64230,64231!,64865"},
        {"card memory, SIM2 absent with a card",
         {.category = 0x10002, .selected = 1, .rows = 1, .clickOnRow = true, .cardReady = true, .simMask = 5},
         "32784,-,57634,-,32786,-,57642,-,64230,64231,64865,-," + copyTo + "{32816,32817!,32818,32852}"},
        {"SIM1 without a card keeps every SIM",
         {.category = 0x10004, .rows = 0, .simMask = 5},
         "32784,-,57634!,-,32786!,-,57642!,-,64230!,64231!,64865,-," + copyTo +
             "!{32816,32817,32818!,32819,32852,32854}"},
        {"memo root, several selected",
         {.category = 0x2FFFF, .selected = 2, .rows = 2, .clickOnRow = true, .cardReady = true, .memos = 2},
         "32784,32809!,-,57634,-,32786,-,57642,-,32813,32814,32815,64232,64233"},
        {"memo card storage, no card",
         {.category = 0x20002, .selected = 1, .rows = 1, .clickOnRow = true, .memos = 1},
         "32784,32809,-,57634,-,32786,-,57642,-,32813,32814,32815!,64232,64233,-," + copyTo + "{32816,32817!}"},
        {"memo, empty space",
         {.category = 0x20001, .rows = 1, .cardReady = true},
         "32784,32809!,-,57634!,-,32786!,-,57642,-,32813!,32814,32815!,64232,64233,-," + copyTo + "!{32816!,32817}"},
    };
    for (const Row& r : rows) EXPECT_EQ(describe(contextMenu(r.state)), r.menu) << r.name;
    EXPECT_TRUE(contextMenu({.category = 0x3FFFF}).empty());
}

TEST(ListActions, ClipboardDeleteOrderAndSelection) {
    // An empty cell keeps its comma, so later columns stay in place, and every row ends in CR LF,
    // the last one too.
    EXPECT_EQ(clipboardText({{u"a", u"", u"c"}, {u"计算机", u"张"}}), u"a,,c\r\n计算机,张\r\n");
    EXPECT_EQ(clipboardText({}), u"");

    // Highest index first, so removing a row does not shift those still to be removed. The
    // repeated 5 is dropped, or a second row would be deleted in its place.
    const auto order = deletionOrder({5, 2, 7, 5});
    EXPECT_EQ(order, (std::vector<int>{7, 5, 2}));
    // The arguments are the order, how many deletions succeeded and how many rows are left. The
    // highest deleted index minus the number deleted gives the row to select, and -1 means none.
    EXPECT_EQ(rowAfterDelete(order, 3, 6), 4);   // 7 - 3
    EXPECT_EQ(rowAfterDelete(order, 3, 4), -1);  // index 4 no longer exists
    EXPECT_EQ(rowAfterDelete(order, 1, 9), 6);   // the loop stopped after one
    EXPECT_EQ(rowAfterDelete({}, 0, 3), -1);

    EXPECT_EQ(selectedItemsText(u"已选择条目：", 12), u"已选择条目：12");

    // Both ends of a span count, so 0 to 9999 is 10000 rows. Spans may come unsorted and overlap:
    // 0-4, 3-8 and 5-6 cover rows 0 to 8, which is 9, where adding up their lengths would give 13.
    // A span whose end lies before its start covers nothing.
    struct Spans {
        std::vector<std::pair<int, int>> spans;
        int rows;
    };
    for (const Spans& row : std::vector<Spans>{{{}, 0},
                                               {{{0, 9999}}, 10000},
                                               {{{7, 7}, {2, 2}, {5, 5}}, 3},
                                               {{{0, 4}, {3, 8}, {5, 6}}, 9},  // overlapping, one inside another
                                               {{{0, 1}, {2, 3}}, 4},  // touching
                                               {{{4, 2}}, 0}}) {  // empty
        EXPECT_EQ(rowsCovered(row.spans), row.rows) << row.rows;
    }
}

// There are three answers: shown for the 0x2 codes and 0x10, hidden for the phonebook, and no
// value for codes that have no say. Comparing with nullopt keeps that last answer apart from
// hidden.
TEST(ListActions, ContentBarFollowsTheKind) {
    EXPECT_EQ(contentBarVisibleFor(0x20001), true);
    EXPECT_EQ(contentBarVisibleFor(0x2FFFF), true);
    EXPECT_EQ(contentBarVisibleFor(0x10004), false);
    EXPECT_EQ(contentBarVisibleFor(0x10), true);
    EXPECT_EQ(contentBarVisibleFor(0x3FFFF), std::nullopt);
    EXPECT_EQ(contentBarVisibleFor(0x50000), std::nullopt);
}

TEST(ListActions, ProgressSteps) {
    // applyProgress returns the new state and keeps none itself, so each step has to be given the
    // result of the one before.
    ProgressBarState s = applyProgress({}, platform::kProgressStart, 10);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.maximum, 10);
    s = applyProgress(s, platform::kProgressStep, 4);
    EXPECT_EQ(s.position, 4);
    s = applyProgress(s, platform::kProgressStep, 40);  // beyond the range: full
    EXPECT_EQ(s.position, 10);
    // The inner call runs first: a further step on a full bar, then the end. The end hides the bar
    // whatever its value, and neither 3 nor 100 moves the position off the maximum of 10.
    s = applyProgress(applyProgress(s, platform::kProgressStep, 3), platform::kProgressEnd, 100);
    EXPECT_FALSE(s.visible);
    EXPECT_EQ(s.position, 10);
    EXPECT_FALSE(applyProgress(s, platform::kProgressEnd, 0).visible);
}
