// Every exchange with the card against korven-cardsim with the timing of a
// real line: slow baud rates, replies that come late, and unsolicited
// results that arrive while a library is reading.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

#include "cardsim/families/SmsCardPdu.h"
#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/IPhonebook.h"
#include "contracts/StorageLocation.h"
#include "contracts/Port.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"

namespace korven::link {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctl;
using cardsim::testkit::KorvenctlRun;
using cardsim::testkit::SimulatedCard;
using namespace std::chrono_literals;

// Builds one stored message in the JSON shape that the simulated card takes. The text goes in as a
// whole encoded PDU, so a test that reads "second" back has also been through the decoding.
// Sender, service centre, time and status are the same for each message, which leaves index and
// text to tell them apart.
nlohmann::json smsMessage(int index, const std::u16string& text) {
    return {{"index", index},
            {"status", 1},
            {"pdu", cardsim::sms::deliverPdu("+8613800250500", "+8613912345678", text, "230115123450")}};
}

// Builds the whole starting state of a card: three messages, one SIM entry and as many
// phone-memory entries as asked for. Indices start at 1, and the mobile number is made from the
// index, so entry 3 gets "1390000" plus "1003", that is 13900001003. The counts checked in the
// tests come from here and must change with it.
nlohmann::json cardState(int memoryEntries) {
    // Starting from array() keeps this a JSON list even when no entries are asked for; a default
    // json value would be null.
    nlohmann::json memory = nlohmann::json::array();
    for (int i = 1; i <= memoryEntries; ++i)
        memory.push_back({{"index", i}, {"name", "Contact " + std::to_string(i)}, {"mobile", "1390000" + std::to_string(1000 + i)}});
    nlohmann::json messages = {smsMessage(1, u"first"), smsMessage(2, u"second"), smsMessage(3, u"third")};
    nlohmann::json sim = nlohmann::json::array();
    sim.push_back({{"index", 1}, {"name", "Bob"}, {"number", "555"}});
    nlohmann::json state;
    state["card"] = {{"mmiText", "ver2,01"}};
    state["sms"]["storages"]["ME"]["messages"] = messages;
    state["phonebook"]["me"] = {{"capacity", 500}, {"entries", memory}};
    state["phonebook"]["sim1"] = {{"capacity", 10}, {"entries", sim}};
    return state;
}

// One line condition to test. The name becomes the end of the generated test's name, so it must be
// unique and hold only characters that GoogleTest accepts there.
struct TimingRow {
    const char* name;
    int baud;
    std::vector<std::string> fault;  // a cardsim control command, or none
};

class Timing : public ::testing::TestWithParam<TimingRow> {};

// What a user runs gets every message and entry, at every speed and with
// replies that come late: never an empty list from a reply out of step.
TEST_P(Timing, KorvenctlReadsEverythingEveryTime) {
    const TimingRow& row = GetParam();
    CardOptions options;
    options.state = cardState(3);
    options.baud = row.baud;
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    // The fault is set before the first command runs, so the three commands below all meet it.
    if (!row.fault.empty()) {
        ASSERT_TRUE(card.ctl(row.fault).ok);
    }

    const KorvenctlRun list = korvenctl(card, {"sms", "list"});
    EXPECT_EQ(list.exitCode, 0) << list.out;
    ASSERT_TRUE(list.report.is_array()) << list.out;
    // This has to stop the test rather than just record a failure, because indexing a const JSON
    // array past its end is undefined and report[2] is read next.
    ASSERT_EQ(list.report.size(), 3u) << list.out;
    EXPECT_EQ(list.report[2]["text"], "third");

    // The argument is the message's index on the card, which starts at 1, so "2" must give the
    // text "second".
    const KorvenctlRun read = korvenctl(card, {"sms", "read", "2"});
    EXPECT_EQ(read.exitCode, 0) << read.out;
    EXPECT_EQ(read.report.value("text", ""), "second") << read.out;

    const KorvenctlRun book = korvenctl(card, {"phonebook", "list"});
    EXPECT_EQ(book.exitCode, 0) << book.out;
    ASSERT_TRUE(book.report.is_array()) << book.out;
    ASSERT_EQ(book.report.size(), 2u) << book.out;
    // Phone memory comes first with the three entries asked for above, then the SIM with its
    // single one.
    EXPECT_EQ(book.report[0]["entries"].size(), 3u) << book.out;
    EXPECT_EQ(book.report[1]["entries"].size(), 1u) << book.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Timing,
    ::testing::Values(TimingRow{"At9600", 9600, {}}, TimingRow{"At19200", 19200, {}}, TimingRow{"At57600", 57600, {}},
                      TimingRow{"At115200", 115200, {}},
                      TimingRow{"Late5msAt115200", 115200, {"delay", "5", "*"}},
                      TimingRow{"Late60msAt115200", 115200, {"delay", "60", "*"}},
                      TimingRow{"Late30msAt57600", 57600, {"delay", "30", "*"}}),
    [](const auto& info) { return info.param.name; });

// The card's RING and signal report while the phonebook is read reach the
// port's notification target after the read, in order.
TEST(Unsolicited, RingAndSignalDuringALongPhonebookReadReachTheTarget) {
    CardOptions options;
    options.state = cardState(250);
    options.baud = 115200;
    // No discovery is needed here: the port is opened below by the card's own device path.
    options.registerForDiscovery = false;
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();

    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    platform::MessageHandlers target(loop);
    std::string delivered;
    // The message carries a pointer to the bytes in its first argument and their number in the
    // second, so they are appended by length and not as a terminated string.
    target.on(platform::kMsgPortData, [&](std::uintptr_t w, std::intptr_t l) {
        delivered.append(reinterpret_cast<const char*>(w), static_cast<std::size_t>(l));
        return std::intptr_t{0};
    });
    IPort* port = nullptr;
    ASSERT_EQ(CreatePort(&port, 1), 1);
    PortAttr attr{};
    // attr was zeroed, so the characters after the copied path stay zero and end the name.
    for (std::size_t i = 0; i < card.devicePath().size(); ++i) attr.ComName[i] = static_cast<char16_t>(card.devicePath()[i]);
    attr.BaudRate = 115200;
    ASSERT_EQ(port->open(&attr), 1);
    port->setNotification(&target, 0, 0, platform::kMsgPortData);
    IPhonebook* pb = nullptr;
    ASSERT_EQ(CreatePB(&pb), 1);
    pb->setPort(port);
    // Matches the card's "ver2,01" from cardState.
    int version = 2;
    pb->setOption(kOptionMmiVersion, &version);
    ASSERT_EQ(pb->selectStorage(kStoragePhoneMemory), 1);

    // The read's answer is held back; the card speaks up meanwhile.
    ASSERT_TRUE(card.ctl({"delay", "400", "AT##MMI70", "1"}).ok);
    // The two reports go out about 100 and 200 ms after the thread starts, well inside the 400 ms
    // for which the answer is held back.
    std::thread card_speaks([&card] {
        std::this_thread::sleep_for(100ms);
        card.urc("RING");
        std::this_thread::sleep_for(100ms);
        card.urc("+CSQ: 17,99");
    });
    int used = 0, capacity = 0;
    const int read = pb->read(&used, &capacity, 1);
    // Joined before any check, since destroying a thread that is still joinable ends the program.
    card_speaks.join();
    EXPECT_EQ(read, 1);
    EXPECT_EQ(used, 250);
    EXPECT_TRUE(delivered.empty()) << "nothing is delivered while the read is in progress";
    // Runs the loop for at most 20 rounds of 10 ms and stops once the signal report is in. It was
    // sent last, so RING should be there by then.
    for (int i = 0; i < 20 && delivered.find("+CSQ") == std::string::npos; ++i) {
        loop.runReady();
        std::this_thread::sleep_for(10ms);
    }
    const auto ring = delivered.find("RING");
    const auto csq = delivered.find("+CSQ: 17,99");
    EXPECT_NE(ring, std::string::npos) << delivered;
    EXPECT_NE(csq, std::string::npos) << delivered;
    EXPECT_LT(ring, csq) << delivered;

    // The phonebook goes first because it was given the port. The loop is a local object, so it is
    // uninstalled before it goes out of scope.
    pb->release();
    port->close();
    port->release();
    platform::installEventLoop(nullptr);
}

} // namespace
} // namespace korven::link
