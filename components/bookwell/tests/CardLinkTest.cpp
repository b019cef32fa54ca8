// The three card libraries through the real port component against
// korven-cardsim over a pseudo-terminal, paced like the card's line.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/IMemo.h"
#include "contracts/StorageLocation.h"
#include "components/bookwell/PhonebookComponent.h"
#include "contracts/IGroups.h"
#include "grouplex/wire/MmiCodec.h"
#include "contracts/Port.h"

using namespace korven;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::SimulatedCard;

namespace {

// Deduces the field's length from the array type and returns a copy, which the assertions can
// compare with a literal.
template <std::size_t N>
std::u16string text(const char16_t (&field)[N]) { return std::u16string(mmi::fieldText(field)); }

// Start state for the simulator, with gaps the tests depend on: SIM1 holds 2 of 3 entries, so
// exactly one more fits, and the group ids 1, 2 and 4 leave 3 free. The three named contacts are
// there for any argument; memoryEntries is the wanted total and has an effect from 4 upwards.
nlohmann::json phonebookState(int memoryEntries = 0) {
    nlohmann::json memory = {
        {{"index", 1}, {"name", "张三"}, {"mobile", "13800138000"}, {"group", 1}},
        {{"index", 2},
         {"name", "Anna Müller"},
         {"mobile", "+8613900000000"},
         {"office", "01012345678"},
         {"home", "02087654321"},
         {"fax", "01012345679"},
         {"email", "anna@example.org"},
         {"group", 2}},
        {{"index", 3}, {"name", "Li Wei 李伟"}, {"mobile", "10086"}}};
    // Entry 4 gets the number 13900001004 and entry 120 gets 13900001120: adding 1000 keeps the
    // last part at four digits, so the numbers have equal length.
    for (int i = 4; i <= memoryEntries; ++i)
        memory.push_back({{"index", i}, {"name", "联系人 " + std::to_string(i)}, {"mobile", "1390000" + std::to_string(1000 + i)},
                          {"email", "c" + std::to_string(i) + "@example.org"}});
    return {{"card", {{"mmiText", "ver2,01"}}},
            {"phonebook",
             {{"me", {{"capacity", 500}, {"entries", memory}}},
              {"sim1",
               {{"capacity", 3},
                {"entries", {{{"index", 1}, {"name", "王五"}, {"number", "+8613700000000"}}, {{"index", 2}, {"name", "Bob"}, {"number", "555"}}}}}}}},
            {"groups",
             {{"entries", {{{"id", 1}, {"name", "家人"}, {"members", 1}}, {{"id", 2}, {"name", "Work"}}, {{"id", 4}, {"name", "Friends"}}}}}}};
}

// Keeps a simulated card and the port to it together. The destructor's body runs before the
// members are destroyed, so the port is closed while the card still exists. version is a member
// because setOption takes a pointer to it.
struct LinkedCard {
    SimulatedCard card;
    IPort* port = nullptr;
    int version = 2;

    explicit LinkedCard(nlohmann::json state, int baud = 115200)
        : card(options(std::move(state), baud)) {
        CreatePort(&port, 1);
    }
    static CardOptions options(nlohmann::json state, int baud) {
        CardOptions o;
        o.state = std::move(state);
        o.baud = baud;
        // These tests open the card by its device path, so it does not have to be findable by
        // name.
        o.registerForDiscovery = false;
        return o;
    }
    ~LinkedCard() {
        if (port) {
            port->close();
            port->release();
        }
    }
    // Reads the device path anew at each call, so it can be called again after the card was
    // unplugged and plugged in. It gives false when the simulator did not start or no port was
    // created.
    bool open() {
        PortAttr attr{};
        const std::u16string path(card.devicePath().begin(), card.devicePath().end());
        mmi::setFieldText(attr.ComName, path);
        attr.BaudRate = 115200;
        return card.started() && port && port->open(&attr);
    }
};

// Selects the storage, loads it and copies the entries, so the result outlives the next read,
// which clears the component's own list. A failure and an empty storage both give an empty vector,
// so tests must check the size they expect. capacity is written only after a successful read.
std::vector<PhonebookEntry> load(IPhonebook& pb, int location, int* capacity = nullptr) {
    int used = -1, total = -1;
    std::vector<PhonebookEntry> out;
    if (!pb.selectStorage(location) || !pb.read(&used, &total, 1)) return out;
    for (int i = 0; i < used; ++i)
        if (const PhonebookEntry* e = pb.entryAt(i)) out.push_back(*e);
    if (capacity) *capacity = total;
    return out;
}

// Must be declared after its LinkedCard: locals are destroyed in reverse order, so the component
// is released before the port it uses is closed.
struct Phonebook {
    IPhonebook* pb = nullptr;
    explicit Phonebook(LinkedCard& link) {
        CreatePB(&pb);
        pb->setPort(link.port);
        pb->setOption(kOptionMmiVersion, &link.version);
    }
    ~Phonebook() { pb->release(); }
};

// Runs one component over both storages, so it also shows that entries find their way back to
// their own storage whichever one is selected at the moment.
TEST(CardLink, PhonebookReadWrittenAndKeptByTheCard) {
    LinkedCard link(phonebookState());
    ASSERT_TRUE(link.open()) << link.card.error();
    Phonebook book(link);

    int capacity = 0;
    const auto memory = load(*book.pb, kStoragePhoneMemory, &capacity);
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_EQ(capacity, 500);
    EXPECT_EQ(text(memory[0].name), u"张三");
    EXPECT_EQ(text(memory[1].name), u"Anna Müller");
    EXPECT_EQ(text(memory[1].fax), u"01012345679");
    EXPECT_EQ(text(memory[1].email), u"anna@example.org");
    EXPECT_EQ(memory[1].groupId, 2u);
    const auto sim = load(*book.pb, kStorageSim1, &capacity);
    ASSERT_EQ(sim.size(), 2u);
    EXPECT_EQ(text(sim[0].name), u"王五");
    EXPECT_EQ(text(sim[1].mobile), u"555");

    PhonebookEntry added{};
    // addEntry writes to the selected storage, which is SIM1 because the load just above selected
    // it. The location set here only has to agree with that.
    added.location = kStorageSim1;
    mmi::setFieldText(added.name, u"赵六");
    mmi::setFieldText(added.mobile, u"+8613600000000");
    ASSERT_EQ(book.pb->addEntry(&added), 1);
    // The copy already carries the slot of the first addition, but addEntry ignores it and asks
    // for a free place. With 2 + 1 = 3 entries SIM1 is full, so the card must refuse.
    PhonebookEntry tooMany = added;
    EXPECT_EQ(book.pb->addEntry(&tooMany), 0);  // SIM1 holds 3

    // SIM1 is still selected here. The change and the deletion below reach the card memory only
    // through the slot that each entry kept from the read.
    PhonebookEntry changed = memory[2];
    mmi::setFieldText(changed.name, u"李伟");
    ASSERT_EQ(book.pb->modifyEntry(&changed), 1);
    PhonebookEntry gone = memory[0];
    ASSERT_EQ(book.pb->deleteEntry(&gone), 1);

    const auto memoryAfter = load(*book.pb, kStoragePhoneMemory);
    // Of three entries the first was deleted, so the changed third one is now at position 1.
    ASSERT_EQ(memoryAfter.size(), 2u);
    EXPECT_EQ(text(memoryAfter[1].name), u"李伟");
    EXPECT_EQ(load(*book.pb, kStorageSim1).size(), 3u);

    // What the card keeps in its state file.
    const nlohmann::json saved = link.card.state()["phonebook"];
    // Looks at the simulator's own state instead of asking through the component, so a mistake
    // made the same way in writing and reading would still show.
    ASSERT_EQ(saved["sim1"]["entries"].size(), 3u);
    EXPECT_EQ(saved["sim1"]["entries"][2]["name"], "赵六");
    EXPECT_EQ(saved["me"]["entries"][1]["name"], "李伟");
}

TEST(CardLink, GroupsWithPackedRepliesOfVersion2) {
    LinkedCard link(phonebookState());
    ASSERT_TRUE(link.open()) << link.card.error();
    IGroups* groups = nullptr;
    ASSERT_EQ(CreatePBG(&groups), 1);
    groups->setPort(link.port);
    groups->setOption(kGroupOptionMmiVersion, &link.version);
    ASSERT_EQ(groups->selectStorage(2), 1);
    int count = 0, capacity = 0;
    ASSERT_EQ(groups->read(&count, &capacity), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(capacity, 20);
    const GroupRecord* first = groups->entryAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(first->name), u"家人");
    EXPECT_EQ(first->wideName, 1u);
    EXPECT_EQ(first->memberCount, 1u);

    GroupRecord added{};
    mmi::setFieldText(added.name, u"Classmates");
    ASSERT_EQ(groups->addGroup(&added), 1);
    // The lowest free id is expected: 1, 2 and 4 are taken, so the new group gets 3.
    EXPECT_EQ(added.id, 3u);
    ASSERT_EQ(groups->read(&count, &capacity), 1);
    EXPECT_EQ(count, 4);
    // The list is read again after the addition, and the new group stands at position 2, between
    // ids 2 and 4, not at the end.
    const GroupRecord* third = groups->entryAt(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->id, 3u);
    EXPECT_EQ(text(third->name), u"Classmates");
    groups->release();
}

TEST(CardLink, MemoAndClock) {
    LinkedCard link(nlohmann::json{{"card", {{"mmiText", "ver2,01"}}}});
    ASSERT_TRUE(link.open()) << link.card.error();
    IMemo* memo = nullptr;
    ASSERT_EQ(CreateMemo(&memo), 1);
    memo->setPort(link.port);
    memo->setOption(1, &link.version);

    MemoEntry m{};
    m.location = kStoragePhoneMemory;
    m.cycle = 4;
    m.alarmYear = 2027;
    m.alarmMonth = 2;
    m.alarmDay = 28;
    m.alarmHour = 7;
    m.alarmMinute = 5;
    m.startYear = 2027;
    m.startMonth = 2;
    m.startDay = 1;
    m.endYear = 2027;
    m.endMonth = 3;
    m.endDay = 1;
    m.endHour = 12;
    m.weekdays = 0x3e;
    m.fromEditor = 1;
    m.wideText = 1;
    mmi::setFieldText(m.title, u"交房租 rent");
    ASSERT_EQ(memo->selectStorage(kStoragePhoneMemory), 1);
    ASSERT_EQ(memo->addEntry(&m), 1);
    int count = 0, capacity = 0;
    ASSERT_EQ(memo->read(&count, &capacity), 1);
    ASSERT_EQ(count, 1);
    const MemoEntry* back = memo->entryAt(0);
    ASSERT_NE(back, nullptr);
    // Compares the whole record byte by byte, so the fields left at zero by m{} must come back as
    // zero too. A field added to MemoEntry that does not survive the trip to the card fails here.
    EXPECT_EQ(std::memcmp(back, &m, sizeof m), 0);

    // The year comes back as the card's two digits with no century added, on both sides of the
    // step from 79 to 80. The first time leaves 30 seconds before the year changes, enough for the
    // read that follows.
    for (const auto& [when, year] : {std::pair{"79/12/31,23:59:30", 79}, std::pair{"80/01/01,00:00:00", 80}}) {
        ASSERT_TRUE(link.card.ctl({"clock", "set", when}).ok);
        const int* clock = memo->cardClock();
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(clock[0], year);
    }
    memo->release();
}

TEST(CardLink, UnpluggedMidReadFailsThatReadAndTheNextWorksAfterReplug) {
    LinkedCard link(phonebookState(120));  // about 9 KB of records: most of a second at 115200 baud
    ASSERT_TRUE(link.open()) << link.card.error();
    Phonebook book(link);
    ASSERT_EQ(book.pb->selectStorage(kStoragePhoneMemory), 1);

    std::thread unplug([&link] {
        // At 115200 baud, with ten bits to a byte, about 11520 bytes pass in a second, so 9 KB
        // take roughly 0.8 s and 300 ms falls inside the transfer. Fewer entries or a faster line
        // could let the read finish first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        link.card.unplug();
    });
    int used = -1, total = -1;
    const int result = book.pb->read(&used, &total, 1);
    // Joined before the first check, because an ASSERT that fails returns from the test, and
    // destroying a thread that is still joinable ends the program.
    unplug.join();
    EXPECT_EQ(result, 0);
    // The failed read must leave no entries behind, not even those that arrived before the card
    // went away.
    EXPECT_EQ(book.pb->entryAt(0), nullptr);

    ASSERT_TRUE(link.card.plug()) << link.card.error();
    // The port object still belongs to the connection that broke, so it is closed before open is
    // called again, and the component is given the port anew. The full count then shows that
    // nothing of the broken read is left over.
    link.port->close();
    ASSERT_TRUE(link.open());
    book.pb->setPort(link.port);
    EXPECT_EQ(load(*book.pb, kStoragePhoneMemory).size(), 120u);
}

} // namespace

namespace {

// Goes through the command-line program instead of the component. The options keep their default
// for discovery, unlike those of LinkedCard, because the program has to find the card by itself.
TEST(Korvenctl, AddsAndListsThePhonebook) {
    CardOptions options;
    options.state = phonebookState();
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();

    // korvenctl finds the card as the program does: by its friendly name in the
    // simulated-card registry of its runtime folder.
    const auto added = cardsim::testkit::korvenctl(card, {"phonebook", "add", "--storage", "sm1", "--name", "赵 六",
                                                          "--mobile", "+8613600000000"})
                           .report;
    // A hard assertion, because value() below throws when the report is not a JSON object. The
    // dump shows what the program returned instead.
    ASSERT_TRUE(added.is_object()) << added.dump();
    // A report without "ok" counts as false and fails the test as well.
    EXPECT_EQ(added.value("ok", false), true) << added.dump();

    const auto listed = cardsim::testkit::korvenctl(card, {"phonebook", "list"}).report;
    ASSERT_TRUE(listed.is_array()) << listed.dump();
    ASSERT_EQ(listed.size(), 2u);  // card memory and SIM1 (mask 01)
    EXPECT_EQ(listed[0]["storage"], "me");
    EXPECT_EQ(listed[0]["entries"].size(), 3u);
    EXPECT_EQ(listed[0]["entries"][1]["email"], "anna@example.org");
    // Two entries from the start state and the one added above. The name with a space in it and
    // the number with its plus must both come through the command line, the card and the listing
    // unchanged.
    ASSERT_EQ(listed[1]["entries"].size(), 3u);
    EXPECT_EQ(listed[1]["entries"][2]["name"], "赵 六");
    EXPECT_EQ(listed[1]["entries"][2]["mobile"], "+8613600000000");
}

} // namespace
