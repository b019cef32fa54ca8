// The downloads against the simulated card with the real port component,
// libraries and components: card -> store -> .msf -> store.
#include <cstring>

#include <gtest/gtest.h>

#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "contracts/IGroups.h"
#include "link/MmiHandshake.h"
#include "contracts/Port.h"
#include "platform/PollEventLoop.h"
#include "contracts/ISms.h"
#include "store/CardDownloads.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"
#include "store/SmsToEntry.h"
#include "store/tests/CardDoubles.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::SimulatedCard;
using namespace test;

// Deleter for std::unique_ptr: the owned object is given back through its own release(), not
// through delete.
template <typename T>
struct Released {
    void operator()(T* object) const { object->release(); }
};

// A UCS2 deliver from 10086 with a concatenation header.
std::string part(int sequence, const char* ucs2Hex) {
    // The length byte 0A before the header counts ten bytes of user data: six of concatenation
    // header and four of text. ucs2Hex must therefore be eight hex digits, two characters, or the
    // length no longer matches. Both parts share the reference 7F and the total 02; only the
    // sequence byte after them differs, and a sequence other than 1 gives 02.
    return std::string("004405810180F60008425071010000230A0500037F02") + (sequence == 1 ? "01" : "02") + ucs2Hex;
}

// Answers the download's questions about the card from the open port by way of the handshake. The
// port is borrowed: it must be set before use and outlive this object.
struct LiveCard final : CardState {
    IPort* port = nullptr;
    link::CMmiHandshake handshake;
    bool isDeviceReady() override {
        // The port is handed over again at each check, so a change of the public field reaches the
        // handshake here.
        handshake.setPort(port);
        return handshake.checkReady() != 0;
    }
    bool isConnected() override { return port && port->isOpen(); }
    bool isSimSlotAvailable(int slot) override {
        const int mask = handshake.simMask();
        // With an empty mask slot 1 still counts as present, so a card that reports no slots is
        // treated as having one SIM.
        if (slot == 1 && mask == 0) return true;
        // Slot n is bit n - 1: a mask of 5 gives slots 1 and 3. The range test comes first and
        // keeps the shift count between 0 and 3.
        return slot >= 1 && slot <= 4 && ((mask >> (slot - 1)) & 1);
    }
    int simCount() override { return handshake.simCount(); }
    int mmiVersion() override { return handshake.mmiVersion(); }
};

// Runs the whole path in one go: state in the simulated card, download over a real port into one
// store, writing to a file, reading into a second store, and a byte comparison of the two.
TEST(CardRoundTrip, CardToStoreToFileToStoreKeepsEveryField) {
    CardOptions options;
    options.state = nlohmann::json::parse(R"({
      "card": {"mmiText": "ver2,03"},
      "phonebook": {"me": {"entries": [{"index": 1, "name": "张三", "mobile": "13800138000", "office": "010",
                                         "home": "021", "fax": "", "email": "z@x.cn", "group": 1}]},
                    "sim1": {"entries": [{"index": 1, "name": "Bob", "number": "+4912345"}]},
                    "sim2": {"entries": [{"index": 1, "name": "李四", "number": "555"}]}},
      "groups": {"entries": [{"id": 1, "name": "家人", "attribute": 0, "members": 1}]},
      "memos": {"entries": [{"index": 1, "cycle": 3, "alarm": [2026, 12, 24, 18, 30], "start": [2026, 12, 24, 0, 0],
                             "end": [2026, 12, 25, 0, 0], "weekdays": 65, "fromEditor": true, "wideText": true,
                             "title": "晚会"}]},
      "sms": {"storages": {"ME": {"messages": [{"index": 4, "status": 1, "report": 0}]},
                           "SM1": {"messages": []}}}
    })");
    // The second part lies at index 1 and the first at index 2, so the parts come off the card in
    // the wrong order. The check below that "AB" precedes "CD" would prove little if they were
    // stored in sequence.
    options.state["sms"]["storages"]["ME"]["messages"].push_back({{"index", 1}, {"status", 1}, {"pdu", part(2, "00430044")}});
    options.state["sms"]["storages"]["ME"]["messages"].push_back({{"index", 2}, {"status", 0}, {"pdu", part(1, "00410042")}});
    options.state["sms"]["storages"]["SM1"]["messages"].push_back(
        {{"index", 1}, {"status", 1}, {"pdu", "000405810180F600004250710100002305E8329BFD06"}});
    SimulatedCard sim(options);
    ASSERT_TRUE(sim.started()) << sim.error();

    // The loop is declared before the port and the components, so it is destroyed after them. It
    // is installed before the port is created and opened.
    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    IPort* rawPort = nullptr;
    ASSERT_NE(CreatePort(&rawPort, 1), 0);
    // Takes over the reference CreatePort handed out, so a failed ASSERT further down, which
    // returns from the test, still releases the port.
    std::unique_ptr<IPort, Released<IPort>> port(rawPort);
    PortAttr attr{};
    // The path is widened unit by unit, which is enough for an ASCII device name. The struct was
    // zeroed, so a name shorter than 127 units is already terminated.
    for (std::size_t i = 0; i < sim.devicePath().size() && i < 127; ++i) attr.ComName[i] = char16_t(sim.devicePath()[i]);
    attr.BaudRate = 115200;
    ASSERT_NE(port->open(&attr), 0);

    ISms* sms = nullptr;
    IPhonebook* pb = nullptr;
    IGroups* groups = nullptr;
    IMemo* memo = nullptr;
    ASSERT_NE(CreateSMS(&sms), 0);
    ASSERT_NE(CreatePB(&pb), 0);
    ASSERT_NE(CreatePBG(&groups), 0);
    ASSERT_NE(CreateMemo(&memo), 0);
    // The owners are declared after the port's owner, so the components are released before the
    // port they were given.
    std::unique_ptr<ISms, Released<ISms>> smsOwner(sms);
    std::unique_ptr<IPhonebook, Released<IPhonebook>> pbOwner(pb);
    std::unique_ptr<IGroups, Released<IGroups>> groupsOwner(groups);
    std::unique_ptr<IMemo, Released<IMemo>> memoOwner(memo);

    LiveCard card;
    card.port = port.get();
    card.handshake.setPort(port.get());
    // ATE0 turns off the echo of commands, so later answers do not begin with the command itself.
    card.handshake.exchange("ATE0\r\n");
    ASSERT_TRUE(card.isDeviceReady());
    // Kept in a variable because setOption takes its address. The state's "ver2,03" must be read
    // as 2.
    int version = card.mmiVersion();
    ASSERT_EQ(version, 2);
    sms->setPort(port.get());
    pb->setPort(port.get());
    groups->setPort(port.get());
    memo->setPort(port.get());
    // The components are told the version before the download starts; each has its own option
    // number for it.
    pb->setOption(kOptionMmiVersion, &version);
    groups->setOption(kGroupOptionMmiVersion, &version);
    memo->setOption(1, &version);

    CInfoStore fromCard;
    RecordingUi ui;
    CardDownloads downloads(fromCard, card, ui, CardModules{sms, groups, pb, memo});
    DownloadAllResult all = work::runNow(downloads.downloadAll(true));
    EXPECT_EQ(all.phonebook.failures, u"");
    EXPECT_EQ(all.messages.failures, u"");
    // One contact in the phone memory and one on each of two SIMs make 3 entries; three messages
    // in ME and one in SM1 make 4.
    ASSERT_EQ(fromCard.entryCount(), 3);
    ASSERT_EQ(fromCard.memoCount(), 1);
    ASSERT_EQ(fromCard.messageCount(), 4);
    // The store sorts by name key, not by place: Bob, then LS, then ZS. Entry 0 is therefore SIM
    // 1's contact and entry 2 the one from the phone memory, which has the e-mail.
    EXPECT_EQ(textOf(fromCard.entry(0)->name), u"Bob");
    EXPECT_EQ(fromCard.entry(0)->groupId, 19u);
    EXPECT_EQ(textOf(fromCard.entry(2)->email), u"z@x.cn");
    EXPECT_EQ(fromCard.findGroupById(19)->memberCount, 1u);
    EXPECT_EQ(textOf(fromCard.message(0)->record.text), u"AB");  // sequence 1 first
    EXPECT_EQ(textOf(fromCard.message(0)->next->record.text), u"CD");
    EXPECT_EQ(textOf(fromCard.message(2)->record.text), kTextStatusReportReceived);
    // This 4 is the storage place, SIM 1, and not the index the message had on the card. SIM
    // messages follow those of the phone memory.
    EXPECT_EQ(fromCard.message(3)->record.location, 4);
    EXPECT_EQ(textOf(fromCard.message(3)->record.text), u"hello");
    EXPECT_EQ(textOf(fromCard.memo(0)->title), u"晚会");

    // The file keeps the computer's memos: take the card's as copies.
    fromCard.memo(0)->location = 1;
    ScratchFolder dir;
    ASSERT_TRUE(writeMessageStore(&fromCard, dir / "card.msf").ok);
    CInfoStore back;
    ASSERT_TRUE(readMessageStore(&back, dir / "card.msf").ok);
    ASSERT_EQ(back.messageCount(), fromCard.messageCount());
    for (int i = 0; i < back.messageCount(); ++i) {
        // What is read from the file belongs to the computer, location 1, whatever place it came
        // from, so the expected copy is changed to match. The byte comparison also covers what
        // lies behind a text's terminator, so leftovers there would fail it.
        MessageEntry expected = fromCard.message(i)->record;
        expected.location = 1;
        EXPECT_EQ(std::memcmp(&expected, &back.message(i)->record, sizeof expected), 0) << "message " << i;
        // The links are addresses within their own store and cannot be equal, so the test compares
        // whether a next part exists.
        EXPECT_EQ(back.message(i)->next != nullptr, fromCard.message(i)->next != nullptr) << i;
    }
    ASSERT_EQ(back.entryCount(), fromCard.entryCount());
    for (int i = 0; i < back.entryCount(); ++i) {
        PhonebookEntry expected = *fromCard.entry(i);
        expected.location = 1;
        EXPECT_EQ(std::memcmp(&expected, back.entry(i), sizeof expected), 0) << "entry " << i;
    }
    ASSERT_EQ(back.memoCount(), 1);
    // No copy is needed here, since the memo's location was set to 1 before the file was written.
    EXPECT_EQ(std::memcmp(fromCard.memo(0), back.memo(0), sizeof(MemoEntry)), 0);

    // The port is closed while the loop is still installed. The installed pointer is cleared
    // before the loop, a local object, goes out of scope.
    port->close();
    platform::installEventLoop(nullptr);
}

} // namespace
} // namespace korven::store
