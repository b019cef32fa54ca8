// Copy and synchronisation against the simulated card, with the real port
// component and components: what the operations report, what the store
// holds and what the card holds afterwards.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "contracts/StorageLocation.h"
#include "contracts/IGroups.h"
#include "link/MmiHandshake.h"
#include "contracts/Port.h"
#include "platform/PollEventLoop.h"
#include "contracts/ISms.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/tests/CardDoubles.h"
#include "store/DuplicateContacts.h"
#include "transfer/ContactMerge.h"
#include "transfer/EntryCopy.h"
#include "transfer/MemoCopy.h"
#include "transfer/MemoSync.h"
#include "transfer/PhonebookFiles.h"

namespace korven::transfer {
namespace {

// Copies the records out of the store, so that the list given to copyEntries has its own values
// while the copy adds entries to that same store.
std::vector<PhonebookEntry> valuesOf(const std::vector<const PhonebookEntry*>& records) {
    std::vector<PhonebookEntry> out;
    out.reserve(records.size());
    for (const PhonebookEntry* r : records) out.push_back(*r);
    return out;
}

using cardsim::testkit::CardOptions;
using cardsim::testkit::SimulatedCard;
using store::setText;
using store::textOf;
using store::test::RecordingUi;

// Deleter for the component interfaces: they are given back through their own release(), which a
// plain unique_ptr would replace with delete.
template <typename T>
struct Released {
    void operator()(T* object) const { object->release(); }
};

// The card as the application checks it: the handshake query answers.
struct LiveCard final : store::CardState {
    // Not owned; connect() sets it to the fixture's current port.
    IPort* port = nullptr;
    link::CMmiHandshake handshake;
    int checks = 0;
    bool isDeviceReady() override {
        ++checks;
        // Given anew at every check, because connect() replaces the port object. A null or closed
        // port then answers false without a query being sent.
        handshake.setPort(port);
        return port && port->isOpen() && handshake.checkReady() != 0;
    }
    bool isConnected() override { return port && port->isOpen(); }
    bool isSimSlotAvailable(int slot) override {
        // Slot n is bit n - 1 of the mask. With a mask of 3, slot 2 shifts by one and finds a set
        // bit, while slot 3 shifts by two and finds none. The range test comes first, so slot 0
        // cannot shift by a negative amount.
        return slot >= 1 && slot <= 4 && ((handshake.simMask() >> (slot - 1)) & 1);
    }
    int simCount() override { return handshake.simCount(); }
    int mmiVersion() override { return handshake.mmiVersion(); }
};

// One simulated card with the modules connected to it, as the program has
// them once the information window is open.
struct Session : ::testing::Test {
    // The order of the members matters: they are destroyed from last to first, so the modules are
    // released before the port they were given, and the port before the event loop and the
    // simulated card.
    std::unique_ptr<SimulatedCard> sim;
    platform::PollEventLoop loop;
    std::unique_ptr<IPort, Released<IPort>> port;
    std::unique_ptr<IPhonebook, Released<IPhonebook>> pb;
    std::unique_ptr<IGroups, Released<IGroups>> groups;
    std::unique_ptr<IMemo, Released<IMemo>> memo;
    LiveCard card;
    store::CInfoStore store;
    RecordingUi ui;

    // Starts the card from the test's own JSON state, creates the modules and connects them. An
    // ASSERT that fails in here leaves this function only; the test body goes on, with the failure
    // recorded.
    void start(const nlohmann::json& state) {
        CardOptions options;
        options.state = state;
        // Set after the test's state is taken over, so it holds whatever that state contains, even
        // an empty object.
        options.state["card"]["mmiText"] = "ver2,03";  // SIM1 and SIM2
        sim = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(sim->started()) << sim->error();
        platform::installEventLoop(&loop);
        IPhonebook* p = nullptr;
        IGroups* g = nullptr;
        IMemo* m = nullptr;
        ASSERT_NE(CreatePB(&p), 0);
        ASSERT_NE(CreatePBG(&g), 0);
        ASSERT_NE(CreateMemo(&m), 0);
        pb.reset(p);
        groups.reset(g);
        memo.reset(m);
        connect();
    }
    // Used for the first connection and again after a replug. It makes a new port each time, so
    // the handshake and the three modules must all be given the new pointer: the reset releases
    // the port they had before.
    void connect() {
        if (port) port->close();
        IPort* raw = nullptr;
        ASSERT_NE(CreatePort(&raw, 1), 0);
        port.reset(raw);
        PortAttr attr{};
        // Widens the device path character by character, 127 at most. attr starts zeroed, so no
        // terminator has to be written after the last one.
        for (std::size_t i = 0; i < sim->devicePath().size() && i < 127; ++i)
            attr.ComName[i] = char16_t(sim->devicePath()[i]);
        attr.BaudRate = 115200;
        ASSERT_NE(port->open(&attr), 0);
        card.port = port.get();
        card.handshake.setPort(port.get());
        // ATE0 turns off the echo of commands, so that later replies do not begin with the command
        // itself. It therefore goes out before the readiness check.
        card.handshake.exchange("ATE0\r\n");
        ASSERT_TRUE(card.isDeviceReady());
        // Read after the readiness check, whose handshake supplies it, and passed to the modules
        // by address.
        int version = card.mmiVersion();
        pb->setPort(port.get());
        groups->setPort(port.get());
        memo->setPort(port.get());
        pb->setOption(kOptionMmiVersion, &version);
        groups->setOption(kGroupOptionMmiVersion, &version);
        memo->setOption(1, &version);
    }
    void TearDown() override {
        if (port) port->close();
        // The loop is a member of this fixture and is destroyed with it, so it must not stay
        // installed beyond the test.
        platform::installEventLoop(nullptr);
    }
    // Holds references to the fixture's store, card and ui, so it must not outlive the test. The
    // lookup at the end is unset, which makes messages appear in the built-in Chinese texts that
    // the tests compare with.
    TransferContext context() { return {store, card, ui, {nullptr, groups.get(), pb.get(), memo.get()}, {}}; }
    store::CardDownloads downloads() {
        return store::CardDownloads(store, card, ui, {nullptr, groups.get(), pb.get(), memo.get()});
    }
    // Returns a copy of the simulator's present state, not what the store believes, so a result
    // taken before an operation can be compared with one taken after it.
    nlohmann::json cardEntries(const char* storage) { return sim->state()["phonebook"][storage]["entries"]; }

    PhonebookEntry* addComputerEntry(std::u16string_view name, std::u16string_view mobile,
                                     std::u16string_view home = {}, std::u16string_view office = {},
                                     std::u16string_view fax = {}) {
        PhonebookEntry e{};
        e.location = kStorageComputer;
        setText(e.name, name);
        setText(e.mobile, mobile);
        setText(e.home, home);
        setText(e.office, office);
        setText(e.fax, fax);
        // Given to all computer entries, so that a test can see whether the e-mail is dropped, as
        // on a SIM, or carried into a merged entry.
        setText(e.email, u"a@b.cn");
        return store.addEntry(e);
    }
    // The texts shown since ui was last reset, in the order they appeared.
    std::vector<std::u16string> boxTexts() const {
        std::vector<std::u16string> out;
        for (const auto& b : ui.boxes) out.push_back(b.text);
        return out;
    }
};

// A SIM entry holds one number, so mobile, home and office each become an entry under the same
// name. written counts those three entries, whereas the progress counts the single source.
TEST_F(Session, AnEntryWithThreeNumbersBecomesThreeSim1EntriesOfGroup19) {
    start(nlohmann::json::object());
    const PhonebookEntry* source = addComputerEntry(u"王五", u"13800138000", u"02112345", u"01087654");
    const TransferResult r = work::runNow(copyEntries(context(), {*source}, kStorageSim1));
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.written, 3);
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(ui.boxes.empty());
    const nlohmann::json onCard = cardEntries("sim1");
    ASSERT_EQ(onCard.size(), 3u);
    const char* numbers[] = {"13800138000", "02112345", "01087654"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(onCard[i]["name"], "王五");
        EXPECT_EQ(onCard[i]["number"], numbers[i]);
    }
    EXPECT_EQ(store.entryCount(kStorageSim1), 3);
    for (int i = 0; i < store.entryCount(); ++i) {
        const PhonebookEntry& e = *store.entry(i);
        if (e.location != kStorageSim1) continue;
        EXPECT_EQ(e.groupId, 19u);
        // The source had an e-mail address, so an empty one here shows that the store records what
        // the SIM holds and not what was asked for.
        EXPECT_TRUE(textOf(e.fax).empty() && textOf(e.email).empty());
    }
    EXPECT_EQ(store.entryCount(kStorageComputer), 1);  // the source stays
    // Pairs of progress kind and value: the start with a total of one source, the step for source
    // 1, and the end that finish() sends with 0.
    const std::vector<std::pair<int, int>> progress = {{0, 1}, {1, 1}, {2, 0}};
    EXPECT_EQ(ui.progressSteps, progress);
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
}

// Capacity 5 with A and B already there leaves three places, so N0 to N2 are written and N3 meets
// the full SIM.
TEST_F(Session, TenEntriesIntoASimWithThreeFreePlacesWriteThreeThenSayItIsFull) {
    start({{"phonebook",
            {{"sim2",
              {{"capacity", 5}, {"entries", {{{"name", "A"}, {"number", "1"}}, {{"name", "B"}, {"number", "2"}}}}}}}}});
    std::vector<const PhonebookEntry*> sources;
    sources.reserve(10);
    // The digit is made by adding i to u'0', which gives a single character for 0 to 9 only.
    for (int i = 0; i < 10; ++i)
        sources.push_back(addComputerEntry(u"N" + std::u16string(1, char16_t(u'0' + i)), u"555"));
    const TransferResult r = work::runNow(copyEntries(context(), valuesOf(sources), kStorageSim2));
    EXPECT_EQ(r.written, 3);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{u"SIM卡中电话簿存储空间已满！"});
    EXPECT_EQ(cardEntries("sim2").size(), 5u);
    // Three and not five: A and B were never downloaded, so the store knows just the entries this
    // copy wrote.
    EXPECT_EQ(store.entryCount(kStorageSim2), 3);

    // Full from the start: nothing runs and the frame was never disabled.
    ui = {};
    // sources still points into the store, which has gained entries since; the test relies on
    // addEntry leaving the addresses of earlier entries unchanged.
    const TransferResult again = work::runNow(copyEntries(context(), valuesOf(sources), kStorageSim2));
    EXPECT_FALSE(again.ran);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{u"SIM卡中电话簿存储空间已满！"});
    EXPECT_TRUE(ui.busy.empty());
}

// The vCard texts by id, so that the test can read which one was shown.
std::u16string markedVcardText(unsigned id) {
    // Other ids get an empty text, which makes TransferContext::text fall back to the built-in
    // ones. The storage name in the expected report therefore reads as usual.
    if (id < 64200 || id > 64299) return {};
    // Two markers whatever the real text has: a third argument is lost, and a marker without an
    // argument remains as "%s".
    const std::string marked = "<" + std::to_string(id) + " %s %s>";
    return {marked.begin(), marked.end()};
}

// Two of the three places are free. B is refused by the card and takes none, C and D raise the
// used count from 1 to 3, and E is then turned away as full before any write. That makes two
// written and two refused.
TEST_F(Session, AVCardImportWritesWhatTheSimTakesAndListsARefusalAndWhatNoLongerFits) {
    start({{"phonebook", {{"sim2", {{"capacity", 3}, {"entries", {{{"name", "A"}, {"number", "1"}}}}}}}}});
    const std::filesystem::path file = std::filesystem::path(sim->folder()) / "four.vcf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the import opens it.
    std::ofstream(file) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nTEL:2\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:C\r\nTEL;TYPE=HOME:3\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:D\r\nTEL:4\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:E\r\nTEL:5\r\nEND:VCARD\r\n";
    // B is refused twice (the write and its one retry); C and D fill the SIM.
    ASSERT_TRUE(sim->ctl({"fail", "AT+CPBW", "2"}).ok);
    TransferContext c = context();
    c.texts = markedVcardText;
    const TransferResult r = work::runNow(importVCards(c, file, kStorageSim2));
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.refused, 2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The summary has three arguments, so its storage name finds no marker and is left out: 2
    // written of 4 cards. A blank line separates the notes, which stand in file order: B refused
    // with one argument, then E with its name and the storage.
    EXPECT_EQ(ui.boxes[0].text, u"<64203 2 4>\n\n<64216 B %s>\n<64215 E SIM卡2>\n");
    std::vector<std::string> onCard;
    for (const auto& e : cardEntries("sim2"))
        onCard.push_back(e["name"].get<std::string>() + e["number"].get<std::string>());
    // Sorted because the test is about which entries the card holds, not which places they took.
    std::sort(onCard.begin(), onCard.end());
    EXPECT_EQ(onCard, (std::vector<std::string>{"A1", "C3", "D4"}));
    // The store holds what the card took; C's home number is its SIM number.
    ASSERT_EQ(store.entryCount(kStorageSim2), 2);
    // C is the first entry in the store: A was on the SIM but not downloaded, and the refused B
    // was not added.
    EXPECT_EQ(textOf(store.entry(0)->name), u"C");
    EXPECT_EQ(textOf(store.entry(0)->mobile), u"3");
    EXPECT_EQ(store.entry(0)->groupId, 18u);
}

// The card pulled out during an import: the one report says the card went
// and how many contacts it never confirmed (the one in flight and the rest).
TEST_F(Session, AVCardImportCutShortByTheCardGoingSaysSoInItsReport) {
    start(nlohmann::json::object());
    const std::filesystem::path file = std::filesystem::path(sim->folder()) / "five.vcf";
    std::ofstream out(file);
    for (char name : std::string("ABCDE"))
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << name << "\r\nTEL:1\r\nEND:VCARD\r\n";
    // Unlike a temporary, this stream lives until the test ends, so it is closed here to bring the
    // cards to disk before the import reads them.
    out.close();
    int steps = 0;
    // The import reports a step before it writes the contact. The third step thus pulls the card
    // out after A and B were stored and just before C is sent.
    ui.onStep = [&] {
        if (++steps == 3) sim->unplug();
    };
    TransferContext c = context();
    // The card-lost text lies outside the range markedVcardText answers for, so it gets a marker
    // of its own here.
    c.texts = [](unsigned id) {
        return id == kTextImportCardLost ? std::u16string(u"<64741 %s>") : markedVcardText(id);
    };
    const TransferResult r = work::runNow(importVCards(c, file, kStoragePhoneMemory));
    // The callback refers to the local steps, while ui lives on after the test body, so it is
    // taken out again.
    ui.onStep = nullptr;
    EXPECT_TRUE(r.cardLost);
    EXPECT_EQ(r.written, 2);
    ASSERT_FALSE(ui.boxes.empty());
    // The loss came at card 3 of 5, so 5 - 3 + 1 = 3 contacts are unconfirmed: C, D and E. It
    // follows the summary after one line break, and there are no notes.
    EXPECT_EQ(ui.boxes.back().text, u"<64203 2 5>\n<64741 3>");
    EXPECT_EQ(ui.boxes.back().icon, store::MessageIcon::Warning);
}

// The entry goes from the card to the computer and from there back, which leaves two entries on
// the card to compare field by field.
TEST_F(Session, CardMemoryToComputerAndBackKeepsEveryField) {
    start({{"phonebook",
            {{"me",
              {{"entries",
                {{{"index", 1},
                  {"name", "张三"},
                  {"mobile", "13800138000"},
                  {"office", "010"},
                  {"home", "021"},
                  {"fax", "0755"},
                  {"email", "z@x.cn"},
                  {"group", 0}}}}}}}}});
    work::runNow(downloads().downloadPhonebook());
    ASSERT_EQ(store.entryCount(kStoragePhoneMemory), 1);
    const PhonebookEntry* original = store.entry(0);
    ASSERT_EQ(work::runNow(copyEntries(context(), {*original}, kStorageComputer)).written, 1);
    // Found by its location, so the test does not depend on where the store puts a new entry.
    const PhonebookEntry* onComputer = nullptr;
    for (int i = 0; i < store.entryCount(); ++i)
        if (store.entry(i)->location == kStorageComputer) onComputer = store.entry(i);
    ASSERT_NE(onComputer, nullptr);
    ASSERT_EQ(work::runNow(copyEntries(context(), {*onComputer}, kStoragePhoneMemory)).written, 1);
    const nlohmann::json onCard = cardEntries("me");
    ASSERT_EQ(onCard.size(), 2u);
    for (const char* field : {"name", "mobile", "office", "home", "fax", "email", "group"})
        EXPECT_EQ(onCard[0][field], onCard[1][field]) << field;
    // The index is the one field that must differ; equal ones would mean the copy was not a
    // separate entry.
    EXPECT_NE(onCard[0]["index"], onCard[1]["index"]);
}

// A person kept on the computer, in the card's memory and on SIM1: the
// merge writes the card's entry with what it lacked and removes the others
// from the card and the store; the undo puts every entry back as it was.
TEST_F(Session, MergingDuplicatesWritesTheCardAndTheUndoPutsEveryEntryBack) {
    start({{"phonebook",
            {{"me", {{"entries", {{{"index", 4}, {"name", "Zhang Wei"}, {"mobile", "13800138000"}, {"group", 0}}}}}},
             {"sim1",
              {{"entries",
                {{{"index", 2}, {"name", "zhang wei"}, {"number", "+8613800138000"}},
                 {{"index", 3}, {"name", "Li Na"}, {"number", "13900000001"}}}}}}}}});
    work::runNow(downloads().downloadPhonebook());
    addComputerEntry(u"ZHANG WEI", u"13800138000", u"01062345678");  // and e-mail a@b.cn
    // The members of a duplicate group are positions in this list. It is filled in store order, so
    // the same numbers serve for store.entry() below, as long as the store does not change in
    // between.
    std::vector<const PhonebookEntry*> all;
    for (int i = 0; i < store.entryCount(); ++i) all.push_back(store.entry(i));
    const std::vector<store::DuplicateGroup> groups = store::findDuplicateContacts(all);
    // The three spellings of the name differ in case and one number has +86 in front, yet they
    // form one group. Li Na belongs to none.
    ASSERT_EQ(groups.size(), 1u);
    std::vector<PhonebookEntry*> group;
    for (std::size_t i : groups[0].members) group.push_back(store.entry(int(i)));
    ASSERT_EQ(group.size(), 3u);
    // Taken before the merge, as the state the undo has to bring back.
    const nlohmann::json meBefore = cardEntries("me"), simBefore = cardEntries("sim1");

    const MergeResult merged = work::runNow(mergeContacts(context(), group));
    ASSERT_TRUE(merged.merged);
    EXPECT_EQ(merged.undo.removed.size(), 2u);
    const nlohmann::json me = cardEntries("me");
    ASSERT_EQ(me.size(), 1u);
    // The entry keeps its index 4, so it was changed in place; the home number and the e-mail come
    // from the computer's entry.
    EXPECT_EQ(me[0]["index"], 4);
    EXPECT_EQ(me[0]["home"], "01062345678");
    EXPECT_EQ(me[0]["email"], "a@b.cn");
    ASSERT_EQ(cardEntries("sim1").size(), 1u);
    EXPECT_EQ(cardEntries("sim1")[0]["name"], "Li Na");
    // Four entries less the two removed: the merged one and Li Na.
    EXPECT_EQ(store.entryCount(), 2);

    const TransferResult undone = work::runNow(undoMerge(context(), merged.undo));
    // Equals the number of removed entries put back, one on SIM1 and one on the computer.
    EXPECT_EQ(undone.written, 2);
    EXPECT_FALSE(undone.stopped);
    // Compared whole, index included, so the fields the merge filled in must be gone again.
    EXPECT_EQ(cardEntries("me"), meBefore);
    // Hides the fixture's sim for the rest of this test. Name and number alone are compared, in
    // sorted order, so the restored entry may take a different place on the SIM.
    nlohmann::json sim = cardEntries("sim1");
    ASSERT_EQ(sim.size(), 2u);
    std::vector<std::string> names;
    for (const auto& e : sim) names.push_back(e["name"].get<std::string>() + "/" + e["number"].get<std::string>());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Li Na/13900000001", "zhang wei/+8613800138000"}));
    EXPECT_EQ(store.entryCount(), 4);
    EXPECT_EQ(store.entryCount(kStorageComputer), 1);
}

TEST_F(Session, UnplugPartWayReportsWhatWasWrittenAndTheStoreMatchesTheCardAfterAReload) {
    start(nlohmann::json::object());
    std::vector<const PhonebookEntry*> sources;
    sources.reserve(5);
    for (int i = 0; i < 5; ++i)
        sources.push_back(addComputerEntry(u"U" + std::u16string(1, char16_t(u'0' + i)), u"777"));
    int steps = 0;
    // Two sources are written before the third step pulls out the card, which is why written and
    // the store both show 2.
    ui.onStep = [&] {
        if (++steps == 3) sim->unplug();
    };
    const TransferResult r = work::runNow(copyEntries(context(), valuesOf(sources), kStoragePhoneMemory));
    ui.onStep = nullptr;
    EXPECT_TRUE(r.cardLost);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(store.entryCount(kStoragePhoneMemory), 2);
    EXPECT_EQ(ui.progressSteps.back(), std::make_pair(2, 0));  // the progress bar is hidden
    EXPECT_EQ(ui.busy.back(), false);

    ASSERT_TRUE(sim->plug());
    // Plugging in again is not enough: the old port belongs to the connection that was lost, so a
    // new one is opened and given to the modules.
    connect();
    const nlohmann::json onCard = cardEntries("me");
    ASSERT_EQ(onCard.size(), 2u);
    work::runNow(downloads().downloadPhonebook());
    // Still two after the download: the card's entries take the place of those the store had,
    // where adding them would make four.
    ASSERT_EQ(store.entryCount(kStoragePhoneMemory), 2);
    for (int i = 0; i < store.entryCount(); ++i) {
        const PhonebookEntry& e = *store.entry(i);
        if (e.location == kStoragePhoneMemory) {
            EXPECT_EQ(textOf(e.mobile), u"777");
        }
    }
}

// A memo in the form of the simulator's state. Its date and hour are those of computerMemo, so
// equal minute and title make the two a match for the synchronisation.
nlohmann::json cardMemo(int index, int minute, const char* title) {
    return {{"index", index},
            {"cycle", 2},
            {"alarm", {2027, 3, 1, 9, minute}},
            {"start", {2027, 3, 1, 0, 0}},
            {"end", {2027, 3, 2, 0, 0}},
            {"weekdays", 0},
            {"fromEditor", true},
            {"wideText", false},
            {"title", title}};
}

// The computer's counterpart of cardMemo: alarm on 1 March 2027 at 9 hours and the given minute,
// cycle 2, ending a day later.
MemoEntry computerMemo(int minute, std::u16string_view title) {
    MemoEntry m{};
    m.location = kStorageComputer;
    m.cycle = 2;
    m.alarmYear = m.startYear = m.endYear = 2027;
    m.alarmMonth = m.startMonth = m.endMonth = 3;
    m.alarmDay = m.startDay = 1;
    m.endDay = 2;
    m.alarmHour = 9;
    m.alarmMinute = std::uint8_t(minute);
    setText(m.title, title);
    return m;
}

std::vector<std::string> titles(const nlohmann::json& memos) {
    std::vector<std::string> out;
    for (const auto& m : memos) out.push_back(m["title"]);
    // Sorted, so that comparisons do not depend on the order in which the memos were stored.
    std::sort(out.begin(), out.end());
    return out;
}

// B at 9:10 is on both sides and is left alone. A exists on the card alone and C on the computer
// alone, so each is written once to the other side.
TEST_F(Session, SynchronisationMergesBothWaysAndSaysSo) {
    start({{"memos", {{"entries", {cardMemo(1, 0, "A"), cardMemo(2, 10, "B")}}}}});
    store.addMemo(computerMemo(10, u"B"));
    store.addMemo(computerMemo(20, u"C"));
    // An arbitrary category for the run to keep: finish() must send this same value back with its
    // select hint, checked below.
    ui.category = 0x20001;
    const TransferResult r = work::runNow(syncMemos(context()));
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.written, 2);  // C to the card, A to the computer
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{u"日程同步成功！"});
    EXPECT_EQ(titles(sim->state()["memos"]["entries"]), (std::vector<std::string>{"A", "B", "C"}));
    std::vector<std::u16string> onComputer;
    for (int i = 0; i < store.memoCount(); ++i)
        if (store.memo(i)->location == kStorageComputer) onComputer.emplace_back(textOf(store.memo(i)->title));
    std::sort(onComputer.begin(), onComputer.end());
    EXPECT_EQ(onComputer, (std::vector<std::u16string>{u"A", u"B", u"C"}));
    // A and B from the reading of the card, and C, added once the card had taken it.
    EXPECT_EQ(store.memoCount(kStoragePhoneMemory), 3);
    EXPECT_EQ(ui.hints.back(), std::make_pair(store::kHintSelectCategory, 0x20001u));

    // Both sides alike now: only the message, nothing written.
    ui = {};
    // Three memos on each side. The second run reads the card again, so an unchanged total also
    // shows that the reload left no duplicates.
    const int before = store.memoCount();
    const TransferResult again = work::runNow(syncMemos(context()));
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{u"日程同步成功！"});
    EXPECT_EQ(store.memoCount(), before);
    EXPECT_EQ(sim->state()["memos"]["entries"].size(), 3u);
}

// One place is free: the memo of minute 20 takes it, and the one of minute 30 ends the run.
TEST_F(Session, SynchronisationStopsWhenTheCardIsFull) {
    start({{"memos", {{"capacity", 2}, {"entries", {cardMemo(1, 0, "A")}}}}});
    // The titles are alike but the minutes differ, so these count as three separate memos.
    for (int minute : {20, 30, 40}) store.addMemo(computerMemo(minute, u"X"));
    TransferResult r = work::runNow(syncMemos(context()));
    EXPECT_EQ(r.written, 1);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{u"数据设备存储空间已满，同步停止！"});
    EXPECT_EQ(sim->state()["memos"]["entries"].size(), 2u);
    EXPECT_EQ(store.memoCount(kStoragePhoneMemory), 2);
    EXPECT_EQ(store.memoCount(kStorageComputer), 3);  // A is not brought over after a stop
}

TEST_F(Session, SynchronisationThatLosesTheCardKeepsWhatWasWrittenOnBothSides) {
    start({{"memos", {{"entries", {cardMemo(1, 0, "A")}}}}});
    for (int minute : {20, 30, 40}) store.addMemo(computerMemo(minute, u"X"));
    // Steps: the reload's one memo, then one before each computer memo.
    int steps = 0;
    // Step 1 is the reload of A and step 2 precedes the memo of minute 20, which is written. Step
    // 3 pulls out the card before the memo of minute 30.
    ui.onStep = [&] {
        if (++steps == 3) sim->unplug();
    };
    const TransferResult r = work::runNow(syncMemos(context()));
    ui.onStep = nullptr;
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.cardLost);
    EXPECT_EQ(r.written, 1);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, u"删除失败!");
    // A from the reload and the one memo the card confirmed.
    EXPECT_EQ(store.memoCount(kStoragePhoneMemory), 2);
    ASSERT_TRUE(sim->plug());
    connect();
    // Asked of the simulator directly, to show that the card itself has the two memos before the
    // download reads them through the port.
    EXPECT_EQ(sim->state()["memos"]["entries"].size(), 2u);
    work::runNow(downloads().downloadMemos());
    EXPECT_EQ(store.memoCount(kStoragePhoneMemory), 2);
}

TEST_F(Session, AOnceMemoDueWithinTwoMinutesOfTheCardClockIsRefusedADailyOneIsCopied) {
    start(nlohmann::json::object());
    // One minute ahead of the card's clock, inside the two-minute limit. Adding in minutes carries
    // over: 23:59 becomes 00:00 of the next day.
    const store::CalendarTime soon = fromMinutes(minutesOf(cardTimeNow(std::chrono::seconds(0))) + 1);
    MemoEntry once{};
    once.location = kStorageComputer;
    once.cycle = 1;
    once.alarmYear = once.startYear = once.endYear = soon.year;
    once.alarmMonth = once.startMonth = once.endMonth = soon.month;
    once.alarmDay = once.startDay = once.endDay = soon.day;
    once.alarmHour = soon.hour;
    once.alarmMinute = soon.minute;
    setText(once.title, u"once");
    // Differs from once in cycle and title only, so the cycle decides that one is refused and the
    // other copied.
    MemoEntry daily = once;
    daily.cycle = 2;
    setText(daily.title, u"daily");
    // The clock is read a second time here. Should the minute have turned since, the memo is due
    // at once instead of in a minute, which is still within the limit.
    const TransferResult r =
        work::runNow(copyMemos(context(), {once, daily}, kStoragePhoneMemory, cardTimeNow(std::chrono::seconds(0))));
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.refused, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // rfind from position 0 can match at the very start only, so this checks how the text begins;
    // the rest of it runs over several lines.
    EXPECT_EQ(ui.boxes[0].text.rfind(u"时间过期了！", 0), 0u);
    EXPECT_EQ(titles(sim->state()["memos"]["entries"]), std::vector<std::string>{"daily"});
}

}  // namespace
}  // namespace korven::transfer
