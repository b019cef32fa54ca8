// korven-cardsim as a process, driven over its pseudo-terminal and its
// control socket through the test kit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "cardsim/Registry.h"
#include "cardsim/tests/LineClient.h"
#include "cardhost/testkit/SimulatedCard.h"

namespace korven::cardsim {
namespace {

using testkit::CardOptions;
using testkit::SimulatedCard;
using test::LineClient;

CardOptions withState(nlohmann::json state) {
    CardOptions options;
    options.state = std::move(state);
    return options;
}

// Points this process's registry reader at the card's runtime folder.
class RuntimeFolderOf {
public:
    // The variable is changed for the whole process, so an instance must exist while
    // readSimulatedCards() is called.
    explicit RuntimeFolderOf(const SimulatedCard& card) {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // The value is copied because the pointer from getenv may no longer be valid after setenv.
        if (old) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
    }
    ~RuntimeFolderOf() { ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(CardsimEndToEnd, AnswersTheHandshakeAndRegistersForDiscovery) {
    SimulatedCard card(withState({{"card", {{"mmiText", "ver1:01"}, {"friendlyName", "QlxModem Test Port"}}}}));
    ASSERT_TRUE(card.started()) << card.error();
    LineClient host(card.devicePath());
    ASSERT_TRUE(host.isOpen());
    host.write("AT\r\n");
    // The first AT comes back in front of its reply because echo is on at the start. ATE0 is
    // echoed one last time, and the replies after it stand alone.
    EXPECT_EQ(host.readUntil("OK\r\n"), "AT\r\r\nOK\r\n");
    host.write("ATE0\r\n");
    EXPECT_EQ(host.readUntil("OK\r\n"), "ATE0\r\r\nOK\r\n");
    host.write("AT##MMIREADY?\r\n");
    EXPECT_EQ(host.readUntil("MMI\r\nOK\r\n"), "\r\nver1:01\r\nMMI\r\nOK\r\n");
    host.write("AT+NOSUCH\r\n");
    EXPECT_EQ(host.readUntil("\r\n", std::chrono::seconds(3)).substr(0, 9), "\r\nERROR\r\n");

    struct stat st {};
    ASSERT_EQ(::stat(card.controlSocket().c_str(), &st), 0);
    // Only the owner may read or write the control socket; the mask removes the file type bits
    // from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    RuntimeFolderOf runtime(card);
    auto cards = readSimulatedCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].device, card.devicePath());
    EXPECT_EQ(cards[0].friendlyName, "QlxModem Test Port");
    EXPECT_EQ(cards[0].pid, card.pid());
}

TEST(CardsimEndToEnd, UnplugHangsUpTheHostAndPlugComesBackRegistered) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    RuntimeFolderOf runtime(card);
    LineClient host(card.devicePath());
    ASSERT_TRUE(host.isOpen());

    ASSERT_TRUE(card.unplug()) << card.error();
    EXPECT_TRUE(host.waitHangUp());
    // Discovery must not offer a card that is unplugged, so its registry entry has to be gone by
    // the time the host has seen the hang-up.
    EXPECT_TRUE(readSimulatedCards().empty());
    EXPECT_EQ(card.ctl({"path"}).reply, "");
    EXPECT_FALSE(card.urc("+CSQ: 20,99"));  // nothing to send on

    ASSERT_TRUE(card.plug()) << card.error();
    ASSERT_FALSE(card.devicePath().empty());
    // The hung-up client cannot be used again. The path is asked for anew, since a card plugged
    // back in may get another pseudo-terminal.
    LineClient again(card.devicePath());
    again.write("AT\r");
    EXPECT_EQ(again.readUntil("OK\r\n"), "AT\r\r\nOK\r\n");
    auto cards = readSimulatedCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].device, card.devicePath());
}

TEST(CardsimEndToEnd, UnsolicitedTextOvertakesADelayedReply) {
    SimulatedCard card(withState({{"card", {{"echo", false}}}}));
    ASSERT_TRUE(card.started()) << card.error();
    LineClient host(card.devicePath());
    // urc() puts a CR LF on both sides of the text, while send() further down gets its line ends
    // from the caller.
    ASSERT_TRUE(card.urc("+CSQ: 20,99"));
    EXPECT_EQ(host.readUntil("99\r\n"), "\r\n+CSQ: 20,99\r\n");

    ASSERT_TRUE(card.ctl({"delay", "400", "AT+CGMI"}).ok);
    host.write("AT+CGMI\r");
    // No x is expected, so this collects whatever arrives in 100 ms. That is well within the 400
    // ms delay, and the result must be empty.
    EXPECT_EQ(host.readUntil("x", std::chrono::milliseconds(100)), "");  // still held back
    ASSERT_TRUE(card.send("\r\nRING\r\n"));
    // RING was sent after the command but arrives first: a held-back reply must not block the text
    // behind it.
    EXPECT_EQ(host.readUntil("OK\r\n"), "\r\nRING\r\n\r\nQlx\r\n\r\nOK\r\n");

    // Without prefix or count the rule swallows one command. The first AT gets no answer at all,
    // the second a normal one.
    ASSERT_TRUE(card.ctl({"silent"}).ok);
    host.write("AT\r");
    EXPECT_EQ(host.readUntil("OK", std::chrono::milliseconds(300)), "");
    host.write("AT\r");
    EXPECT_EQ(host.readUntil("OK\r\n"), "\r\nOK\r\n");
}

TEST(CardsimEndToEnd, StateIsSavedAndReadBack) {
    nlohmann::json saved;
    {
        SimulatedCard card;
        ASSERT_TRUE(card.started()) << card.error();
        ASSERT_EQ(card.ctl({"mmi", "ver2,03"}).reply, "ver2,03");
        ASSERT_TRUE(card.ctl({"signal", "7", "1"}).ok);
        // A refused command must not disturb the signal set before it: the saved rssi is still 7.
        EXPECT_FALSE(card.ctl({"signal", "abc"}).ok);
        ASSERT_TRUE(card.ctl({"save"}).ok);
        std::ifstream in(card.stateFile());
        saved = nlohmann::json::parse(in);
        EXPECT_EQ(saved["card"]["mmiText"], "ver2,03");
        // Only the text was set; the mask is derived from its "03".
        EXPECT_EQ(saved["card"]["simMask"], 3);
        EXPECT_EQ(saved["basic"]["rssi"], 7);
        EXPECT_EQ(card.stop(), 0);
    }
    SimulatedCard second(withState(saved));
    ASSERT_TRUE(second.started()) << second.error();
    LineClient host(second.devicePath());
    // Both commands go out in one write, and the wait is for the end of the second reply, so the
    // text holds both answers.
    host.write("AT+CSQ\rAT##MMIREADY?\r");
    auto got = host.readUntil("MMI\r\nOK\r\n");
    EXPECT_NE(got.find("+CSQ: 7,1"), std::string::npos) << got;
    EXPECT_NE(got.find("ver2,03"), std::string::npos) << got;
}

TEST(CardsimEndToEnd, RefusesABrokenStateFileAndUnknownControl) {
    SimulatedCard broken(withState({{"card", {{"baud", "fast"}}}}));
    EXPECT_FALSE(broken.started());
    // The message has to name the offending key, so that a user can find it in the state file.
    EXPECT_NE(broken.error().find("card.baud"), std::string::npos) << broken.error();

    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    EXPECT_FALSE(card.ctl({"explode"}).ok);
    EXPECT_FALSE(card.ctl({"send", "bad \\q escape"}).ok);
    EXPECT_FALSE(card.ctl({"delay", "soon"}).ok);
}

TEST(CardsimEndToEnd, StopRemovesTheRegistryEntryAndSocket) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    RuntimeFolderOf runtime(card);
    // Seeing the entry first gives the empty list below its meaning: it was removed, not missing
    // from the start.
    ASSERT_EQ(readSimulatedCards().size(), 1u);
    EXPECT_EQ(card.stop(), 0);
    EXPECT_TRUE(readSimulatedCards().empty());
    EXPECT_FALSE(std::filesystem::exists(card.controlSocket()));
}

// Paced output reaches the host in many small pieces; unpaced in a few.
// Counting reads instead of timing them keeps the test free of clocks.
TEST(CardsimEndToEnd, PacingSplitsOutputIntoSmallWrites) {
    // The payload is 204 bytes. On a serial line with ten bits to a byte that takes about 0.21 s
    // at 9600 baud, far less than the three seconds allowed for reading it.
    const std::string payload = "\r\n" + std::string(200, 'P') + "\r\n";
    CardOptions options;
    options.baud = 9600;
    SimulatedCard slow(options);
    ASSERT_TRUE(slow.started()) << slow.error();
    LineClient host(slow.devicePath());
    ASSERT_TRUE(slow.send(payload));
    int reads = 0;
    EXPECT_EQ(host.readUntil(payload, std::chrono::seconds(3), &reads), payload);
    // Ten reads for 204 bytes mean about 20 bytes a read on average.
    EXPECT_GE(reads, 10);

    // A rate of 0 turns pacing off. The limit of three reads below, instead of one, leaves room
    // for the terminal to hand over the text in pieces.
    ASSERT_TRUE(slow.ctl({"baud", "0"}).ok);
    ASSERT_TRUE(slow.send(payload));
    reads = 0;
    EXPECT_EQ(host.readUntil(payload, std::chrono::seconds(3), &reads), payload);
    EXPECT_LE(reads, 3);
}

} // namespace
} // namespace korven::cardsim
