// The phonebook component against the simulated card's own command
// families, in process (CardCorePort), with the card echoing as at power-up.
#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "components/bookwell/PhonebookComponent.h"
#include "grouplex/tests/CardCorePort.h"
#include "grouplex/wire/MmiCodec.h"

using namespace korven;
using namespace korven::bookwell;
using korven::testing::CardCorePort;

namespace {

// The slot numbers have gaps on purpose of telling list position from slot: phone memory uses 1, 4
// and 7 of 10, so Anna is the second entry read but sits in slot 4. SIM1 has just slot 2 free, so
// one add fills it.
nlohmann::json cardState(const char* mmiText = "ver2,03") {
    return {
        {"card", {{"mmiText", mmiText}}},
        {"phonebook",
         {{"me",
           {{"capacity", 10},
            {"entries",
             {{{"index", 1}, {"name", "张三"}, {"mobile", "13800138000"}, {"group", 1}},
              {{"index", 4},
               {"name", "Anna Müller"},
               {"mobile", "+8613900000000"},
               {"office", "01012345678"},
               {"home", "02087654321"},
               {"fax", "01012345679"},
               {"email", "anna@example.org"},
               {"group", 2}},
              {{"index", 7}, {"name", "Li"}, {"mobile", "10086"}}}}}},
          {"sim1",
           {{"capacity", 3},
            {"entries", {{{"index", 1}, {"name", "王五"}, {"number", "+8613700000000"}}, {{"index", 3}, {"name", "Bob"}, {"number", "555"}}}}}},
          {"sim2", {{"capacity", 2}, {"entries", nlohmann::json::array()}}}}}};
}

// The destructor body runs before the members are destroyed, so the component is released while
// port still exists. Keep the release there if members are moved or added.
struct Card : ::testing::Test {
    CardCorePort port{cardState()};
    PhonebookComponent* pb = new PhonebookComponent(50);
    int version = 2;

    Card() {
        pb->setPort(&port);
        // The option is passed as a pointer to an int. The 2 has to agree with the "ver2,03" that
        // cardState gives the card.
        pb->setOption(kOptionMmiVersion, &version);
    }
    ~Card() override { pb->release(); }

    // Returns copies, so a test can keep them across later reads, changes and deletes. A refused
    // selection or a failed read gives an empty vector and leaves capacity untouched, so callers
    // check the size before they index.
    std::vector<PhonebookEntry> load(int location, int* capacity = nullptr) {
        int used = -1, total = -1;
        std::vector<PhonebookEntry> out;
        if (!pb->selectStorage(location) || !pb->read(&used, &total, 1)) return out;
        for (int i = 0; i < used; ++i)
            if (const PhonebookEntry* e = pb->entryAt(i)) out.push_back(*e);
        if (capacity) *capacity = total;
        return out;
    }
};

// Taking the field as an array reference lets the compiler supply its length, so one helper serves
// text fields of different sizes.
template <std::size_t N>
std::u16string text(const char16_t (&field)[N]) { return std::u16string(mmi::fieldText(field)); }

// Everything but location, name and mobile starts zeroed: the other numbers are empty and no slot
// has been given by a read or an add, which modifyEntry depends on when it refuses such an entry.
PhonebookEntry newEntry(int location, std::u16string_view name, std::u16string_view mobile) {
    PhonebookEntry e{};
    e.location = static_cast<std::uint16_t>(location);
    mmi::setFieldText(e.name, name);
    mmi::setFieldText(e.mobile, mobile);
    return e;
}

TEST_F(Card, ReadsCardMemoryWithEveryFieldAndTheSim) {
    int capacity = 0;
    const auto memory = load(kStoragePhoneMemory, &capacity);
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_EQ(capacity, 10);
    EXPECT_EQ(text(memory[0].name), u"张三");
    EXPECT_EQ(memory[0].groupId, 1u);
    const PhonebookEntry& anna = memory[1];
    EXPECT_EQ(anna.location, kStoragePhoneMemory);
    EXPECT_EQ(text(anna.name), u"Anna Müller");
    EXPECT_EQ(text(anna.mobile), u"+8613900000000");
    EXPECT_EQ(text(anna.office), u"01012345678");
    EXPECT_EQ(text(anna.home), u"02087654321");
    EXPECT_EQ(text(anna.fax), u"01012345679");
    EXPECT_EQ(text(anna.email), u"anna@example.org");
    EXPECT_EQ(anna.groupId, 2u);
    // The slot on the card, not the position in the list, which is 1 here.
    EXPECT_EQ(slotOf(anna).index, 4);

    const auto sim = load(kStorageSim1, &capacity);
    ASSERT_EQ(sim.size(), 2u);
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ(text(sim[0].name), u"王五");
    EXPECT_EQ(text(sim[0].mobile), u"+8613700000000");
    EXPECT_EQ(sim[0].location, kStorageSim1);
    // cardState gives SIM entries no group; the component reports 19 for them.
    EXPECT_EQ(sim[0].groupId, 19u);
    EXPECT_EQ(text(sim[1].name), u"Bob");

    // One ranged read per storage, never one command per entry.
    int ranged = 0;
    // Each matching line adds 1. The ranges span the capacity, not the number of entries in use: 1
    // to 10 for phone memory with three entries, 1 to 3 for SIM1 with two. rfind with position 0
    // tests the start of the line only.
    for (const auto& line : port.written)
        ranged += line.rfind("AT##MMI70=1,10", 0) == 0 || line.rfind("AT+CPBR=1,3", 0) == 0;
    EXPECT_EQ(ranged, 2);
}

TEST_F(Card, CountsWithoutLoadingAndReportsLimits) {
    int used = -1, total = -1;
    ASSERT_EQ(pb->selectStorage(kStorageSim1), 1);
    // With 0 as the last argument the counts still come back: 2 used of 3.
    ASSERT_EQ(pb->read(&used, &total, 0), 1);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(total, 3);
    ASSERT_EQ(pb->selectStorage(kStoragePhoneMemory), 1);
    // The array is filled as name length, number length, capacity. A +CPBR=? reply has the two
    // lengths the other way round, number before name.
    int limits[3] = {};
    ASSERT_EQ(pb->limits(0, limits), 1);
    EXPECT_EQ(limits[0], 30);
    EXPECT_EQ(limits[1], 40);
    EXPECT_EQ(limits[2], 10);
}

TEST_F(Card, AddsUntilTheSimIsFullThenTheCardRefuses) {
    ASSERT_EQ(pb->selectStorage(kStorageSim1), 1);
    PhonebookEntry e = newEntry(kStorageSim1, u"赵六", u"+8613600000000");
    ASSERT_EQ(pb->addEntry(&e), 1);
    // Slots 1 and 3 are taken, so the card picks 2, and addEntry writes that slot back into the
    // caller's entry. The next add finds three of three in use and returns 0.
    EXPECT_EQ(slotOf(e).index, 2);
    PhonebookEntry more = newEntry(kStorageSim1, u"Full", u"1");
    EXPECT_EQ(pb->addEntry(&more), 0);
    const auto sim = load(kStorageSim1);
    ASSERT_EQ(sim.size(), 3u);
    EXPECT_EQ(text(sim[1].name), u"赵六");
    EXPECT_EQ(text(sim[1].mobile), u"+8613600000000");
}

// Entries come back in slot order, so once entries[0] is deleted the changed entries[1] must be
// after[0]. For phone memory that is Anna moving from position 1 to 0, still in slot 4 and with
// her office number kept.
TEST_F(Card, ModifiesAndDeletesWhatWasReadInEitherStorage) {
    for (int location : {kStoragePhoneMemory, kStorageSim1}) {
        SCOPED_TRACE(location);
        auto entries = load(location);
        ASSERT_GE(entries.size(), 2u);
        // Change a copy of an entry that was read, since the copy carries the slot that
        // modifyEntry needs.
        PhonebookEntry changed = entries[1];
        mmi::setFieldText(changed.name, u"改名 Renamed");
        mmi::setFieldText(changed.mobile, u"*31#123");
        ASSERT_EQ(pb->modifyEntry(&changed), 1);
        PhonebookEntry gone = entries[0];
        ASSERT_EQ(pb->deleteEntry(&gone), 1);

        const auto after = load(location);
        ASSERT_EQ(after.size(), entries.size() - 1);
        EXPECT_EQ(text(after[0].name), u"改名 Renamed");
        EXPECT_EQ(text(after[0].mobile), u"*31#123");
        EXPECT_EQ(text(after[0].office), text(entries[1].office));  // untouched fields stay
    }
}

TEST_F(Card, AddsToTheCardMemoryWithEveryFieldAndGivesTheSlotBack) {
    ASSERT_EQ(pb->selectStorage(kStoragePhoneMemory), 1);
    PhonebookEntry e = newEntry(kStoragePhoneMemory, u"新朋友", u"13511112222");
    mmi::setFieldText(e.office, u"010-1");  // "-" is no dial character
    // One bad number refuses the whole entry. The corrected entry below still gets slot 2, so the
    // refused attempt used up no slot.
    EXPECT_EQ(pb->addEntry(&e), 0);
    mmi::setFieldText(e.office, u"0101");
    mmi::setFieldText(e.email, u"new@friend.cn");
    e.groupId = 4;
    ASSERT_EQ(pb->addEntry(&e), 1);
    EXPECT_EQ(slotOf(e).index, 2);  // the first free slot
    const auto memory = load(kStoragePhoneMemory);
    // Slots 1, 2, 4 and 7 are now in use, which puts the new entry at position 1.
    ASSERT_EQ(memory.size(), 4u);
    EXPECT_EQ(text(memory[1].name), u"新朋友");
    EXPECT_EQ(text(memory[1].office), u"0101");
    EXPECT_EQ(text(memory[1].email), u"new@friend.cn");
    EXPECT_EQ(memory[1].groupId, 4u);
}

TEST_F(Card, NumbersThatAreNoDialStringsNeverReachTheCard) {
    ASSERT_EQ(pb->selectStorage(kStorageSim1), 1);
    // The first number closes its quotes and starts a second command after CR LF; the others hold
    // a semicolon and a space.
    for (const char16_t* number : {u"1\",129,\"0041\"\r\nAT+CPBW=1", u"12;AT", u"+86 137"}) {
        PhonebookEntry e = newEntry(kStorageSim1, u"X", number);
        // The count of writes must not change, which shows the entry is refused before a byte is
        // sent rather than by the card.
        const std::size_t writes = port.written.size();
        EXPECT_EQ(pb->addEntry(&e), 0);
        EXPECT_EQ(port.written.size(), writes) << "sent: " << port.written.back();
    }
    // A name cannot break out of its field: it goes as UCS2 hex.
    PhonebookEntry quoted = newEntry(kStorageSim1, u"a\",129,\"", u"1");
    ASSERT_EQ(pb->addEntry(&quoted), 1);
    EXPECT_EQ(text(load(kStorageSim1)[1].name), u"a\",129,\"");
}

TEST_F(Card, PutsTheCardsCharacterSetBack) {
    ASSERT_EQ(port.core().context().charset, "GSM");
    load(kStorageSim1);
    EXPECT_EQ(port.core().context().charset, "GSM");
    EXPECT_EQ(port.written.back(), "AT+CSCS=\"GSM\"\r\n");
}

TEST_F(Card, EntriesNotFromThatSlotAreNotWrittenOver) {
    auto sim = load(kStorageSim1);
    PhonebookEntry copy = sim[0];
    copy.location = kStorageSim2;  // moved on the computer; its slot is SIM1's
    EXPECT_EQ(pb->deleteEntry(&copy), 0);
    // This entry names the right storage but has no slot from a read or an add, so there is
    // nothing to modify.
    PhonebookEntry fresh = newEntry(kStorageSim1, u"never read", u"1");
    EXPECT_EQ(pb->modifyEntry(&fresh), 0);
    EXPECT_EQ(load(kStorageSim1).size(), 2u);
}

TEST_F(Card, SimSelectionFollowsTheHandshakeVersionAndTheSimMask) {
    // Marks where the new commands begin, so that the search below cannot match an earlier one.
    // The card counts its SIMs from 0, hence AT+SSYS=1 for SIM2.
    const std::size_t before = port.written.size();
    EXPECT_EQ(pb->selectStorage(kStorageSim2), 1);  // ver2,03: SIM1 and SIM2
    EXPECT_NE(std::find(port.written.begin() + static_cast<long>(before), port.written.end(), "AT+SSYS=1\r\n"),
              port.written.end());
    EXPECT_EQ(pb->selectStorage(kStorageSim3), 0);  // not in the card
    EXPECT_EQ(pb->selectStorage(kStorageComputer), 0);
    // The new version governs the next selection: SIM2, accepted above, is now refused although
    // the card itself has not changed.
    int v1 = 101;
    pb->setOption(kOptionMmiVersion, &v1);
    EXPECT_EQ(pb->selectStorage(kStorageSim2), 0);  // a single-SIM card has SIM1 only
    EXPECT_EQ(pb->selectStorage(kStorageSim1), 1);
}

TEST_F(Card, TheCardGoingAwayMidReadFailsThatReadOnly) {
    // Select before the unplugging is set up, so that the failure falls inside read. Chunks of 16
    // bytes make the reply arrive in pieces before it stops at 100.
    ASSERT_EQ(pb->selectStorage(kStoragePhoneMemory), 1);
    port.chunkSize = 16;
    port.unplugOnCommand = "AT##MMI70";
    port.unplugBytes = 100;  // the echo and a part of the records
    int used = -1, total = -1;
    EXPECT_EQ(pb->read(&used, &total, 1), 0);
    // Records that arrived before the break are not offered as a partial list.
    EXPECT_EQ(pb->entryAt(0), nullptr);

    port.plugBackIn();
    // The same component works again with no new setPort call; load selects the storage afresh.
    EXPECT_EQ(load(kStoragePhoneMemory).size(), 3u);
}

TEST(CardVersion1, ReadsAndWritesCardMemoryUnpacked) {
    CardCorePort port(cardState("ver1,01"), false);
    PhonebookComponent* pb = new PhonebookComponent(50);
    pb->setPort(&port);
    int version = 1;
    pb->setOption(kOptionMmiVersion, &version);
    ASSERT_EQ(pb->selectStorage(kStoragePhoneMemory), 1);
    // The number holds nine zeros in a row, and the loop after the add checks that no command
    // contains "xx".
    PhonebookEntry e = newEntry(kStoragePhoneMemory, u"Zeros", u"1000000000");
    ASSERT_EQ(pb->addEntry(&e), 1);
    for (const auto& line : port.written) EXPECT_EQ(line.find("xx"), std::string::npos) << line;
    int used = 0, total = 0;
    ASSERT_EQ(pb->read(&used, &total, 1), 1);
    // Three entries from cardState and the one just added.
    EXPECT_EQ(used, 4);
    pb->release();
}

TEST(PhonebookFactory, MakesAnObject) {
    IPhonebook* pb = nullptr;
    ASSERT_EQ(CreatePB(&pb), 1);
    int used = 0, total = 0;
    // Without a port, read must fail with 0 and leave no entries.
    EXPECT_EQ(pb->read(&used, &total, 1), 0);  // no port
    EXPECT_EQ(pb->entryAt(0), nullptr);
    pb->release();
    EXPECT_EQ(CreatePB(nullptr), 0);
}

} // namespace
