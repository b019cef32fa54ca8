/*
 * Pins down the store that holds contacts, groups, messages, memos and presets in memory, and the
 * name keys that order its phonebook. A name becomes a key, in which common Chinese characters
 * turn into initials and parentheses vanish, and entries are kept in the order of the folded keys.
 * The tests work that order out a second time through plain ICU folding and compare it with what
 * entry() returns. Some of them look at the store between additions, since entries added after a
 * look must be merged into those already in order. Every store is local to its test, so no state
 * passes between tests.
 */
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "store/CaseFold.h"
#include "store/InfoStore.h"
#include "store/NameKey.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using test::makeEntry;
using test::makeMemo;
using test::makeMessage;

// The order the store must keep, computed independently of its fast path:
// the whole key folded by ICU, compared as text.
int compareNameKeys(std::u16string_view a, std::u16string_view b) {
    // Folds both keys whole and compares them by code unit, so the order is that of character
    // codes and not of a dictionary. The sign is then reduced to -1, 0 or 1.
    const int c = caseFolded(a).compare(caseFolded(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// sortKeyInto returns the number of units it wrote, which becomes the string's length, so the
// buffer needs no terminator.
std::u16string sortKeyOf(std::u16string_view name) {
    char16_t out[kSortKeyCapacity];
    return {out, sortKeyInto(name, out)};
}

// In the first table key is what nameKey returns, with its case kept; in the sort key table it is
// the folded form.
struct KeyRow {
    const char* label;
    std::u16string name;
    std::u16string key;
};

// Dropping parentheses leaves the space beside them, so "王五 (Home)" becomes "WW Home". Characters
// without an initial, such as symbols and second-level characters, pass through as they are, and a
// surrogate pair stays two units.
TEST(NameKey, Table) {
    const std::vector<KeyRow> rows = {
        {"two Chinese characters", u"李四", u"LS"},
        {"ascii parentheses dropped", u"(old) Bob", u"old Bob"},
        {"full-width parentheses dropped", u"（VIP）Wang", u"VIPWang"},
        {"zhang sorts with Z", u"张三", u"ZS"},
        {"first of the table", u"啊", u"A"},
        {"last of the table", u"座", u"Z"},
        {"second-level character kept", u"亍", u"亍"},
        {"symbol of zone 1 kept", u"★x", u"★x"},
        {"latin-1 letters kept", u"José", u"José"},
        {"outside the page kept", u"\xD83D\xDE00", u"\xD83D\xDE00"},
        {"mixed", u"王五 (Home)", u"WW Home"},
    };
    for (const auto& row : rows) EXPECT_EQ(nameKey(row.name), row.key) << row.label;
    // A key stops at 255 units however long the name is.
    EXPECT_EQ(nameKey(std::u16string(300, u'a')).size(), 255u);
}

// The number is the GB 2312 zone times 100 plus the position, so 1601 is the first character of
// zone 16. The rows sit on both sides of a change of letter: 1636 is still A and 1637 already B,
// and H passes straight to J because no initial is I. Below 1601 and above 5589 the answer is 0,
// no letter.
TEST(NameKey, ZonePositionBoundaries) {
    const std::vector<std::pair<int, char16_t>> rows = {
        {1600, 0}, {1601, u'A'}, {1636, u'A'}, {1637, u'B'}, {2786, u'H'}, {2787, u'J'},
        {3721, u'N'}, {3722, u'O'}, {3729, u'O'}, {3730, u'P'}, {5589, u'Z'}, {5590, 0},
    };
    for (auto [q, letter] : rows) EXPECT_EQ(initialForZonePosition(q), letter) << q;
}

// "anna" comes before "Bob" although a capital B has the lower code, because both are folded
// first. A key that is a prefix of another comes before it, as "Ann" before "anna".
TEST(NameKey, ComparesWithoutCase) {
    EXPECT_EQ(compareNameKeys(u"anna", u"ANNA"), 0);
    EXPECT_LT(compareNameKeys(u"anna", u"Bob"), 0);
    EXPECT_LT(compareNameKeys(u"LS", u"old Bob"), 0);
    EXPECT_LT(compareNameKeys(u"Ann", u"anna"), 0);
}

// Folding the finished key and building the sort key directly must give the same text. The names
// cover ASCII, letters that need ICU, and ß, which turns one unit into two.
TEST(NameKey, SortKeysFoldTheKey) {
    const std::vector<KeyRow> rows = {
        {"empty", u"", u""},
        {"only parentheses", u"()（）", u""},
        {"Chinese by initials, folded", u"李四", u"ls"},
        {"latin folded", u"AnNa", u"anna"},
        {"mixed", u"王五 (Home)", u"ww home"},
        {"latin-1 folded by ICU", u"JOSÉ", u"josé"},
        {"Cyrillic", u"СЕМЬЯ", u"семья"},
        {"folding grows the key", u"Straße", u"strasse"},
        {"second-level character kept", u"亍A", u"亍a"},
        {"exactly eight units", u"ABCDEFGH", u"abcdefgh"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(caseFolded(nameKey(row.name)), row.key) << row.label;
        EXPECT_EQ(sortKeyOf(row.name), row.key) << row.label;
    }
    // 255 characters count, and each may fold to more than one unit.
    EXPECT_EQ(sortKeyOf(std::u16string(300, u'ß')), std::u16string(510, u's'));
}

// The entries' names in the store's current order. Calling it counts as a look at the store.
std::vector<std::u16string> names(const CInfoStore& store) {
    std::vector<std::u16string> out;
    for (int i = 0; i < store.entryCount(); ++i) out.emplace_back(textOf(store.entry(i)->name));
    return out;
}

// The keys are Anna, LS, old Bob and WW; the names themselves are stored unchanged, parentheses
// included.
TEST(InfoStorePhonebook, StaysSortedByNameKey) {
    CInfoStore store;
    for (auto n : {u"李四", u"Anna", u"(old) Bob", u"王五"}) store.addEntry(makeEntry(n));
    EXPECT_EQ(names(store), (std::vector<std::u16string>{u"Anna", u"李四", u"(old) Bob", u"王五"}));
}

// "Without regard to case" holds for every script, not only A-Z.
TEST(InfoStorePhonebook, NamesOfEveryScriptSortAndMatchWithoutCase) {
    // Folded, the keys fall into code order: ASCII first, then é, then Cyrillic. "Eva" therefore
    // precedes "élodie", which precedes "Émile" because l comes before m.
    CInfoStore store;
    for (auto n : {u"Вера", u"Émile", u"анна", u"Eva", u"Борис", u"élodie"}) store.addEntry(makeEntry(n));
    EXPECT_EQ(names(store), (std::vector<std::u16string>{u"Eva", u"élodie", u"Émile", u"анна", u"Борис", u"Вера"}));
    EXPECT_EQ(compareNameKeys(u"СЕМЬЯ", u"семья"), 0);
    EXPECT_EQ(compareNameKeys(u"Straße", u"STRASSE"), 0);

    for (auto n : {u"Семья", u"Straße", u"Work"}) {
        GroupRecord g{};
        setText(g.name, n);
        store.addGroup(g);
    }
    // The whole folded name must match: "STRASSE" finds "Straße", but "Семь", the mere beginning
    // of a group's name, gives -1.
    const std::vector<std::pair<std::u16string, int>> lookups = {
        {u"семья", 0}, {u"СЕМЬЯ", 0}, {u"STRASSE", 1}, {u"strasse", 1}, {u"work", 2}, {u"Семь", -1},
    };
    for (const auto& [name, index] : lookups) EXPECT_EQ(store.indexOfGroupName(name), index);
}

// "ANNA", "(Anna)" and "Anna" all fold to the same key as "anna". They must line up behind it in
// the order added and still come before "zed", which was in the store earlier.
TEST(InfoStorePhonebook, EqualKeysKeepTheOrderOfAdding) {
    CInfoStore store;
    store.addEntry(makeEntry(u"anna"));
    store.addEntry(makeEntry(u"zed"));
    EXPECT_EQ(store.entryCount(), 2);
    ASSERT_NE(store.entry(0), nullptr);  // looked at: the next ones come after it
    for (auto n : {u"ANNA", u"(Anna)", u"Anna"}) store.addEntry(makeEntry(n));
    EXPECT_EQ(names(store), (std::vector<std::u16string>{u"anna", u"ANNA", u"(Anna)", u"Anna", u"zed"}));
}

TEST(InfoStorePhonebook, ManyInsertionsRemovalsAndRenamesKeepOrder) {
    CInfoStore store;
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::u16string pool = u"张王李赵陈刘杨黄吴周徐孙马朱胡郭何高林罗abcXYZ()（）";
    for (int i = 0; i < 3000; ++i) {
        std::u16string name;
        for (int k = 0; k < 3; ++k) name += pool[rng() % pool.size()];
        store.addEntry(makeEntry(name, (i % 3) ? 1 : 2));
    }
    // The remainder by the current count keeps the position valid as the store shrinks. 200
    // removals leave 2800 of the 3000 entries.
    for (int i = 0; i < 200; ++i) store.removeEntry(store.entry(int(rng() % std::uint32_t(store.entryCount()))));
    // Writing the name in place leaves the entry at its old position until repositionEntry is
    // called. The tilde has a higher code than the letters and initials of the pool, so the entry
    // must end up last, and at the same address, as the pointer comparison below demands.
    PhonebookEntry* renamed = store.entry(5);
    setText(renamed->name, u"~last");
    EXPECT_TRUE(store.repositionEntry(renamed));
    EXPECT_EQ(store.entryCount(), 2800);
    for (int i = 1; i < store.entryCount(); ++i) {
        ASSERT_LE(compareNameKeys(nameKey(textOf(store.entry(i - 1)->name)), nameKey(textOf(store.entry(i)->name))), 0)
            << "at " << i;
    }
    EXPECT_EQ(store.entry(store.entryCount() - 1), renamed);
    // Leaves the entries of location 1, the computer. A position equal to the count is past the
    // end and gives null.
    store.removeDeviceEntries();
    EXPECT_EQ(store.entryCount(2), 0);
    EXPECT_EQ(store.entryCount(), store.entryCount(1));
    EXPECT_EQ(store.entry(store.entryCount()), nullptr);
}

// Names whose keys agree in their first four or eight units, or are each
// other's prefixes, added in batches with looks between them: the order is
// the keys' order, equal keys in the order of adding.
TEST(InfoStorePhonebook, OrderIsTheKeysOrderWithTiesInOrderOfAdding) {
    std::mt19937 rng(11);
    // Parentheses vanish from the key, 张 and 章 share the initial Z, and ß folds to two units, so
    // many different names meet in equal or nearly equal keys.
    const std::u16string pool = u"aAbB张章李()ßСс";
    std::vector<std::u16string> added;
    CInfoStore store;
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 1500; ++i) {
            std::u16string name;
            // Lengths run from 0 to 12, so empty keys occur as well as keys longer than eight
            // units.
            const std::size_t length = rng() % 13;
            for (std::size_t k = 0; k < length; ++k) name += pool[rng() % pool.size()];
            added.push_back(name);
            store.addEntry(makeEntry(name));
        }
        ASSERT_NE(store.entry(0), nullptr);  // a look between batches merges them in
    }
    std::vector<std::u16string> expected = added;
    // The sort has to be stable: names with equal keys stay in the order of adding, which is the
    // rule the store is held to.
    std::stable_sort(expected.begin(), expected.end(), [](const std::u16string& a, const std::u16string& b) {
        return compareNameKeys(nameKey(a), nameKey(b)) < 0;
    });
    EXPECT_EQ(names(store), expected);
}

// No entry is looked at before the removal, so the entries must still come out sorted when the
// removal finds nothing to take away.
TEST(InfoStorePhonebook, RemoveDeviceEntriesKeepsComputerOnlyList) {
    CInfoStore store;
    store.addEntry(makeEntry(u"b"));
    store.addEntry(makeEntry(u"a"));
    store.removeDeviceEntries();
    EXPECT_EQ(names(store), (std::vector<std::u16string>{u"a", u"b"}));
    PhonebookEntry stranger = makeEntry(u"x");
    EXPECT_EQ(store.removeEntry(&stranger), 2);  // not held: nothing changes
}

// Weekday bit 0 is Sunday and bit 6 Saturday, so 0x41 names these two. cycleName counts from 0,
// and 6, past the last name, gives an empty text.
TEST(InfoStoreTexts, WeekdaysCyclesAndColumns) {
    CInfoStore store;
    EXPECT_EQ(store.weekdayText(0x41), u"周日,周六");
    EXPECT_EQ(store.weekdayText(0x7F), u"周日,周一,周二,周三,周四,周五,周六");
    EXPECT_EQ(store.weekdayText(0), u"");
    EXPECT_EQ(store.cycleName(0), u"提醒一次");
    EXPECT_EQ(store.cycleName(5), u"不提醒");
    EXPECT_EQ(store.cycleName(6), u"");

    // The high part of a code is the kind and the low part the place. The order of these calls
    // matters: a second call for the same kind answers 0, and 0x10002 answers 8 again after other
    // kinds came between.
    EXPECT_EQ(store.columnCount(0x10001), 8);
    EXPECT_EQ(store.columnCount(0x1FFFF), 0);  // same kind: nothing to do
    EXPECT_EQ(store.columnCount(0x20002), 7);
    EXPECT_EQ(store.columnCount(0x50000), 0);
    EXPECT_EQ(store.columnCount(0x10002), 8);
    EXPECT_EQ(store.columnName(0x10001, 5), u"传真");
    EXPECT_EQ(store.columnWidth(0x10001, 1), 80);
    EXPECT_EQ(store.columnName(0x20001, 1), u"标题");
    EXPECT_EQ(store.columnWidth(0x20001, 1), 160);
}

// The lookup answers a single id. For the others it returns an empty text and the built-in one is
// used, as the memo caption shows.
TEST(InfoStoreTexts, LookupOverridesBuiltinTexts) {
    CInfoStore store([](unsigned id) { return id == kStrPhonebookRoot ? std::u16string(u"Phonebook") : std::u16string(); });
    EXPECT_EQ(store.caption(0x1FFFF), u"Phonebook(0)");
    EXPECT_EQ(store.caption(0x2FFFF), u"日程表(0)");
}

// A root's caption counts all its entries, a place's only those kept there: with one contact on
// SIM 1 and one on the computer, the root shows 2 and SIM 1 shows 1. A code of unknown kind has an
// empty caption.
TEST(InfoStoreTexts, Captions) {
    CInfoStore store;
    EXPECT_EQ(store.caption(0x1FFFF), u"电话簿(0)");
    store.addEntry(makeEntry(u"a", 4));
    store.addEntry(makeEntry(u"b", 1));
    store.addMemo(makeMemo(u"m"));
    EXPECT_EQ(store.caption(0x10004), u"电话簿|SIM卡1(1)");
    EXPECT_EQ(store.caption(0x1FFFF), u"电话簿(2)");
    EXPECT_EQ(store.caption(0x20001), u"日程表|计算机(1)");
    EXPECT_EQ(store.caption(0x50000), u"");
}

TEST(InfoStoreGroups, MembersNodesAndLookups) {
    CInfoStore store;
    store.refreshGroupNodes();  // no group: nothing linked
    EXPECT_EQ(store.nodes()[kGroupsRootNode].firstChild, nullptr);
    // Two groups more than there are nodes for: all 22 are stored, but the chain must end after
    // 20.
    for (int i = 0; i < 22; ++i) {
        GroupRecord g{};
        g.id = std::uint32_t(i + 1);
        g.storage = 2;
        std::string n = "Grp" + std::to_string(i);
        setText(g.name, std::u16string(n.begin(), n.end()));
        store.addGroup(g);
    }
    store.refreshGroupNodes();
    const CategoryNode* node = store.nodes()[kGroupsRootNode].firstChild;
    int linked = 0;
    for (; node; node = node->next) ++linked;
    EXPECT_EQ(linked, 20);
    // Group nodes start at index 17 with code 0x40100, and each further group adds 0x100. The
    // twentieth is at 17 + 19 = 36 with 0x41400.
    EXPECT_EQ(store.nodes()[36].text, u"Grp19");
    EXPECT_EQ(store.nodes()[36].code, 0x41400u);

    PhonebookEntry onCard = makeEntry(u"x", 2);
    onCard.groupId = 2;
    PhonebookEntry onComputer = makeEntry(u"y", 1);
    onComputer.groupId = 2;
    // Group 1 has id 2 and lies in storage 2. The card's entry is added twice and counts twice;
    // the computer's entry has the same group id but another storage and is not counted.
    store.addEntry(onCard);
    store.addEntry(onCard);
    store.addEntry(onComputer);
    EXPECT_EQ(store.recountMembers(1), 2);
    EXPECT_EQ(store.caption(groupMembersCode(1)), u"电话群组|Grp1(2)");
    EXPECT_EQ(store.indexOfGroupName(u"grp3"), 3);
    EXPECT_EQ(store.indexOfGroupName(u"nope"), -1);
    EXPECT_EQ(store.indexOfGroupId(5), 4);
    EXPECT_EQ(store.findGroupById(99), nullptr);
    // A position out of range yields the first group rather than null; null comes back only when
    // no group is left, as at the end of this test.
    EXPECT_EQ(store.group(100), store.group(0));
    store.removeDeviceGroups();
    EXPECT_EQ(store.groupCount(), 0);
    EXPECT_EQ(store.group(0), nullptr);
}

// The pointers from addMessage are used after further messages were added, so adding must not move
// the stored ones. Removing the middle part has to join its neighbours in both directions, or a
// would still point to the removed part.
TEST(InfoStoreMessages, RemovingAPartKeepsTheChainLinked) {
    CInfoStore store;
    StoredMessage* a = store.addMessage(makeMessage(u"1", 2));
    StoredMessage* b = store.addMessage(makeMessage(u"2", 2));
    StoredMessage* c = store.addMessage(makeMessage(u"3", 2));
    StoredMessage* parts[] = {a, b, c};
    CInfoStore::linkParts(parts);
    // Location 1 keeps this message out of removeDeviceMessages; it is the one found afterwards.
    store.addMessage(makeMessage(u"kept", 1));
    EXPECT_TRUE(store.removeMessage(b));
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->previous, a);
    store.removeDeviceMessages();
    EXPECT_EQ(store.messageCount(), 1);
    EXPECT_EQ(store.message(0)->previous, nullptr);
}

// The selection is a position, so it must move when an earlier preset goes: "c" is selected at 2,
// and after removing 0 it is at 1. Preset names, unlike group names, are compared with regard to
// case.
TEST(InfoStorePresets, SelectionFollowsRemoval) {
    CInfoStore store;
    for (auto n : {u"a", u"b", u"c"}) {
        PresetRecord p{};
        setText(p.name, n);
        store.addPreset(p);
    }
    EXPECT_TRUE(store.containsPresetName(u"b"));
    EXPECT_FALSE(store.containsPresetName(u"B"));
    store.selectPreset(2);
    EXPECT_TRUE(store.removePreset(0));
    EXPECT_EQ(textOf(store.preset(store.selectedPreset())->name), u"c");
    EXPECT_FALSE(store.removePreset(5));
}

// The nodes lie in one fixed table and form trees through firstChild and next. The roots are the
// chain that starts at node 0, and the order of each chain is the order checked here.
TEST(CategoryNodes, TableAndChains) {
    CInfoStore store;
    const CategoryNodes& nodes = store.nodes();
    std::vector<std::uint32_t> roots;
    for (const CategoryNode* n = &nodes[0]; n; n = n->next) roots.push_back(n->code);
    EXPECT_EQ(roots, (std::vector<std::uint32_t>{0xFFFF, 0x1FFFF, 0x2FFFF, 0x3FFFF}));
    std::vector<std::u16string> phonebook;
    for (const CategoryNode* n = nodes[kPhonebookRootNode].firstChild; n; n = n->next) phonebook.push_back(n->text);
    EXPECT_EQ(phonebook, (std::vector<std::u16string>{u"计算机", u"手机存储器", u"SIM卡1", u"SIM卡2", u"SIM卡3", u"SIM卡4"}));
    const CategoryNode* sim4 = store.findNode(0x10200);
    // The fields below are read through this pointer, so a node that is not found must stop the
    // test here.
    ASSERT_NE(sim4, nullptr);
    EXPECT_EQ(sim4->image, 18);
    EXPECT_EQ(sim4->selectedImage, 19);
    EXPECT_EQ(store.findNode(0x80)->text, u"草稿箱");
    EXPECT_EQ(nodes[17].code, 0x40100u);
}

} // namespace
} // namespace korven::store
