// The port component through its factory, against korven-cardsim over a
// real pseudo-terminal, with the program's poll loop delivering unsolicited
// data.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"
#include "link/exchange/ExchangeWatch.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"

namespace korven {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::SimulatedCard;
using namespace std::chrono_literals;
using nlohmann::json;

// Stands in for the main frame: keeps every delivery.
class RecordingTarget final : public platform::MessageTarget {
public:
    std::intptr_t send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        EXPECT_EQ(message, platform::kMsgPortData);
        deliveries.emplace_back(reinterpret_cast<const char*>(wParam), static_cast<size_t>(lParam));
        if (onDelivery) onDelivery();
        return 0;
    }
    void post(unsigned, std::uintptr_t, std::intptr_t) override { ADD_FAILURE() << "the port only sends"; }
    std::string all() const {
        std::string text;
        for (const auto& d : deliveries) text += d;
        return text;
    }
    std::vector<std::string> deliveries;
    std::function<void()> onDelivery;
};

struct PortDeleter {
    void operator()(IPort* port) const { port->release(); }
};
using PortPtr = std::unique_ptr<IPort, PortDeleter>;

PortPtr makePort() {
    IPort* port = nullptr;
    EXPECT_NE(CreatePort(&port, 1), 0);
    return PortPtr(port);
}

PortAttr attrFor(const std::string& device, std::uint32_t baud = 115200) {
    PortAttr attr {};
    for (size_t i = 0; i < device.size() && i + 1 < std::size(attr.ComName); ++i)
        attr.ComName[i] = static_cast<char16_t>(device[i]);
    attr.BaudRate = baud;
    return attr;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CabletEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { platform::installEventLoop(&loop_); }
    void TearDown() override { platform::installEventLoop(nullptr); }

    // Runs the loop until the target has `count` deliveries or the time is up.
    void runUntilDeliveries(RecordingTarget& target, size_t count, std::chrono::milliseconds limit = 2s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (target.deliveries.size() < count && std::chrono::steady_clock::now() < deadline) loop_.runFor(20ms);
    }

    platform::PollEventLoop loop_;
};

SimulatedCard echoOffCard(int baud = 0) {
    CardOptions options;
    options.state = {{"card", {{"echo", false}}}};
    options.baud = baud;
    return SimulatedCard(options);
}

TEST_F(CabletEndToEnd, CommandsGetTheirRepliesWithAndWithoutEcho) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    EXPECT_EQ(port->isOpen(), 1);

    const char* reply = port->sendCommand("AT\r\n", 2000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "AT\r\r\nOK\r\n");
    reply = port->sendCommand("ATE0\r\n", 2000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "ATE0\r\r\nOK\r\n");
    reply = port->sendCommand("AT+CGSN\r\n", 2000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\n860000000000001\r\n\r\nOK\r\n");
    reply = port->sendCommand("AT+NOSUCH\r\n", 2000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\nERROR\r\n");
    EXPECT_EQ(port->sendCommand("AT+CMEE=1\r\n", 2000, 0) != nullptr, true);
    reply = port->sendCommand("AT+CSCS=\"KOI8\"\r\n", 2000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\n+CME ERROR: 4\r\n");

    ASSERT_TRUE(card.ctl({"silent", "AT+CBC"}).ok);
    EXPECT_EQ(port->sendCommand("AT+CBC\r\n", 300, 0), nullptr);  // nothing within the time
    EXPECT_EQ(port->close(), 1);
    EXPECT_EQ(port->close(), 1);  // safe when already closed
    EXPECT_EQ(port->isOpen(), 0);
    EXPECT_EQ(port->sendCommand("AT\r\n", 100, 0), nullptr);
}

TEST_F(CabletEndToEnd, AReplySplitAcrossReadsIsCollectedWhole) {
    // 2400 baud: 240 bytes a second, so the handshake reply comes in pieces.
    SimulatedCard card = echoOffCard(2400);
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    const char* reply = port->sendCommand("AT##MMIREADY?\r\n", 3000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\nver2,05\r\nMMI\r\nOK\r\n");

    // The raw reads of the handshake see the pieces.
    ASSERT_EQ(port->purge(), 1);
    ASSERT_EQ(port->write("AT##MMIREADY?\r\n", 15, 0), 1);
    std::string got;
    int reads = 0;
    while (got.find("OK\r\n") == std::string::npos && reads < 50) {
        char buffer[128] = {};
        int count = 0;
        ASSERT_EQ(port->read(buffer, sizeof buffer - 1, &count, 200), 1);
        got.append(buffer, static_cast<size_t>(count));
        ++reads;
    }
    EXPECT_EQ(got, "\r\nver2,05\r\nMMI\r\nOK\r\n");
    EXPECT_GT(reads, 1);
}

TEST_F(CabletEndToEnd, UnsolicitedWhileIdleArrivesExactlyOnce) {
    SimulatedCard card = echoOffCard();
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    RecordingTarget target;
    ASSERT_EQ(port->setNotification(&target, 0, 0, platform::kMsgPortData), 1);

    ASSERT_TRUE(card.urc("+CSQ: 20,99"));
    runUntilDeliveries(target, 1);
    loop_.runFor(100ms);  // and nothing more comes
    ASSERT_EQ(target.deliveries.size(), 1u);
    EXPECT_EQ(target.deliveries[0], "\r\n+CSQ: 20,99\r\n");

    // A command's reply is the command's, not the target's.
    const char* reply = port->sendCommand("AT\r\n", 2000, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\nOK\r\n");
    loop_.runFor(100ms);
    EXPECT_EQ(target.deliveries.size(), 1u);

    // Stopped: nothing is delivered, and nothing is lost either.
    ASSERT_EQ(port->stopNotification(), 1);
    ASSERT_TRUE(card.urc("RING"));
    loop_.runFor(150ms);
    EXPECT_EQ(target.deliveries.size(), 1u);
    ASSERT_EQ(port->setNotification(&target, 0, 0, platform::kMsgPortData), 1);
    runUntilDeliveries(target, 2);
    EXPECT_EQ(target.all(), "\r\n+CSQ: 20,99\r\n\r\nRING\r\n");
}

// A line the card is still sending when the watch reads: only whole lines
// go to the target, and a command that starts before the line's end reads
// its start first, so the line reaches the target whole, after the reply.
TEST_F(CabletEndToEnd, ALineCutByAPauseReachesTheTargetWholeEvenWhenACommandStartsInIt) {
    SimulatedCard card = echoOffCard();
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    RecordingTarget target;
    ASSERT_EQ(port->setNotification(&target, 0, 0, platform::kMsgPortData), 1);

    ASSERT_TRUE(card.send("\r\n+CM"));
    loop_.runFor(150ms);  // the watch has read the start
    EXPECT_EQ(target.all(), "\r\n") << "half a line went out";
    ASSERT_TRUE(card.send("TI: \"SM\",1\r\n"));
    runUntilDeliveries(target, 2);
    EXPECT_EQ(target.all(), "\r\n+CMTI: \"SM\",1\r\n");

    // Again, with a command started while the line is cut.
    target.deliveries.clear();
    ASSERT_TRUE(card.send("\r\n+CM"));
    loop_.runFor(150ms);
    std::thread rest([&] {
        std::this_thread::sleep_for(50ms);
        card.send("TI: \"SM\",2\r\n");
    });
    const char* reply = port->sendCommand("AT\r\n", 2000, 0);
    rest.join();
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\nOK\r\n");
    runUntilDeliveries(target, 2);
    EXPECT_EQ(target.all(), "\r\n+CMTI: \"SM\",2\r\n");
}

TEST_F(CabletEndToEnd, UnsolicitedDuringACommandIsDeliveredAfterIt) {
    SimulatedCard card = echoOffCard();
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    RecordingTarget target;
    bool inCommand = false;
    target.onDelivery = [&] { EXPECT_FALSE(inCommand) << "delivered while a command waits"; };
    ASSERT_EQ(port->setNotification(&target, 0, 0, platform::kMsgPortData), 1);

    // The reply is held back; the unsolicited line comes in the meantime.
    ASSERT_TRUE(card.ctl({"delay", "400", "AT+CGMI"}).ok);
    std::thread injector([&] {
        std::this_thread::sleep_for(150ms);
        card.urc("+CSQ: 20,99");
    });
    inCommand = true;
    const char* reply = port->sendCommand("AT+CGMI\r\n", 3000, 0);
    inCommand = false;
    injector.join();
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\nQlx\r\n\r\nOK\r\n");
    runUntilDeliveries(target, 1);
    loop_.runFor(100ms);
    ASSERT_EQ(target.deliveries.size(), 1u);
    EXPECT_EQ(target.deliveries[0], "\r\n+CSQ: 20,99\r\n");

    // Bytes right behind the final result, in the same read, come afterwards.
    ASSERT_TRUE(card.ctl({"silent", "AT+CGMM"}).ok);
    std::thread answer([&] {
        std::this_thread::sleep_for(150ms);
        card.send("\r\nOK\r\n\r\nRING\r\n");
    });
    reply = port->sendCommand("AT+CGMM\r\n", 3000, 0);
    answer.join();
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "\r\nOK\r\n");
    runUntilDeliveries(target, 2);
    EXPECT_EQ(target.all(), "\r\n+CSQ: 20,99\r\n\r\nRING\r\n");
}

TEST_F(CabletEndToEnd, AnExchangeThatLetsTheLoopRunKeepsItsReplyAndDeliversTheCardsLinesAfterIt) {
    // 9600 baud: a read of ten entries takes a good part of a second.
    CardOptions options;
    json entries = json::array();
    for (int i = 1; i <= 10; ++i)
        entries.push_back({{"index", i}, {"name", "N" + std::to_string(i)}, {"number", "1000"}});
    options.state = {{"card", {{"echo", false}}}, {"phonebook", {{"sim1", {{"entries", entries}}}}}};
    options.baud = 9600;
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath(), 9600);
    ASSERT_EQ(port->open(&attr), 1);
    RecordingTarget target;
    bool inExchange = false;
    target.onDelivery = [&] { EXPECT_FALSE(inExchange) << "delivered while the exchange reads"; };
    ASSERT_EQ(port->setNotification(&target, 0, 0, platform::kMsgPortData), 1);
    ASSERT_NE(port->sendCommand("AT+CPBS=\"SM\"\r\n", 2000, 0), nullptr);

    // A line waits before the command; another comes in the middle of the reply.
    ASSERT_TRUE(card.urc("+CSQ: 20,99"));
    std::this_thread::sleep_for(100ms);
    int reports = 0;
    atlink::ExchangeResult result;
    {
        atlink::WatchExchanges watch([&](const atlink::ExchangeProgress& p) {
            if (++reports == 1) card.urc("RING");
            EXPECT_LE(p.replyLines, 11);
            loop_.runReady();  // every event, the port's watch and posted deliveries too
        });
        atlink::ExchangeBudget budget;
        budget.readWaitMs = 2000;
        inExchange = true;
        result = atlink::exchange(*port, "AT+CPBR=1,10\r\n", budget);
        inExchange = false;
    }
    ASSERT_EQ(result.status, atlink::ExchangeStatus::Ok) << result.reply;
    EXPECT_GT(reports, 5);
    for (int i = 1; i <= 10; ++i)
        EXPECT_NE(result.reply.find("+CPBR: " + std::to_string(i) + ","), std::string::npos) << i;
    EXPECT_EQ(result.reply.find("RING"), std::string::npos);
    runUntilDeliveries(target, 2);
    loop_.runFor(100ms);
    EXPECT_EQ(target.all(), "\r\n+CSQ: 20,99\r\n\r\nRING\r\n");
}

TEST_F(CabletEndToEnd, UnplugMakesThePortClosedWithinOneRead) {
    SimulatedCard card = echoOffCard();
    ASSERT_TRUE(card.started()) << card.error();
    auto port = makePort();
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    ASSERT_TRUE(card.unplug());
    char buffer[64];
    int count = -1;
    EXPECT_EQ(port->read(buffer, sizeof buffer, &count, 1000), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(port->isOpen(), 0);

    // Watched by the loop: the hang-up alone closes it.
    ASSERT_TRUE(card.plug());
    attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    RecordingTarget target;
    ASSERT_EQ(port->setNotification(&target, 0, 0, platform::kMsgPortData), 1);
    ASSERT_TRUE(card.unplug());
    loop_.runFor(200ms);
    EXPECT_EQ(port->isOpen(), 0);
    EXPECT_TRUE(target.deliveries.empty());
}

TEST_F(CabletEndToEnd, OpensOnlyTerminalsAndOnlyOnce) {
    SimulatedCard card = echoOffCard();
    ASSERT_TRUE(card.started()) << card.error();
    char logPath[] = "/tmp/korven-cablet-log-XXXXXX";
    int fd = ::mkstemp(logPath);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::u16string log16(logPath, logPath + std::strlen(logPath));
    auto port = makePort();
    ASSERT_EQ(port->setLogFile(log16.c_str()), 1);

    for (const std::string& path : {std::string(logPath), std::string("/dev/null"), std::string("/nonexistent/tty"),
                                    std::string("/tmp"), std::string("")}) {
        auto attr = attrFor(path);
        EXPECT_EQ(port->open(&attr), 0) << path;
        EXPECT_EQ(port->isOpen(), 0) << path;
    }
    auto badBaud = attrFor(card.devicePath(), 12345);
    EXPECT_EQ(port->open(&badBaud), 0);

    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(port->open(&attr), 1);
    // The log never shows a PIN, neither as sent nor as echoed.
    ASSERT_TRUE(card.ctl({"mmi", "ver2,05"}).ok);
    port->sendCommand("ATE1\r\n", 2000, 0);
    port->sendCommand("AT+CPIN=\"47110815\"\r\n", 2000, 0);
    // A second port on the same device while the first holds it is refused.
    // (root may override the exclusive flag, so only check the normal user.)
    if (::geteuid() != 0) {
        auto other = makePort();
        EXPECT_EQ(other->open(&attr), 0);
    }
    ASSERT_EQ(port->close(), 1);
    auto again = makePort();
    EXPECT_EQ(again->open(&attr), 1);  // the exclusive flag went with the close
    ASSERT_EQ(port->closeLogFile(), 1);

    const std::string log = fileText(logPath);
    ::unlink(logPath);
    EXPECT_EQ(log.find("47110815"), std::string::npos) << log;
    EXPECT_NE(log.find(">> AT+CPIN=***"), std::string::npos) << log;
    EXPECT_NE(log.find("<< AT+CPIN=***"), std::string::npos) << log;
    EXPECT_NE(log.find("not a character device"), std::string::npos) << log;
    EXPECT_NE(log.find("/dev/null refused: not a terminal"), std::string::npos) << log;
    EXPECT_NE(log.find("unsupported baud rate 12345"), std::string::npos) << log;
}

TEST_F(CabletEndToEnd, ReleaseFromInsideADeliveryIsSafe) {
    SimulatedCard card = echoOffCard();
    ASSERT_TRUE(card.started()) << card.error();
    IPort* raw = nullptr;
    ASSERT_EQ(CreatePort(&raw, 1), 1);
    auto attr = attrFor(card.devicePath());
    ASSERT_EQ(raw->open(&attr), 1);
    RecordingTarget target;
    target.onDelivery = [&] {
        raw->stopNotification();
        raw->close();
        raw->release();
        raw = nullptr;
    };
    ASSERT_EQ(raw->setNotification(&target, 0, 0, platform::kMsgPortData), 1);
    ASSERT_TRUE(card.urc("RING"));
    runUntilDeliveries(target, 1);
    loop_.runFor(50ms);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(target.deliveries.size(), 1u);
}

// A terminal is left as it was found, and another holder's exclusive flag
// is neither overridden nor cleared.
TEST(CabletTerminal, SettingsRestoredAndForeignExclusiveFlagKept) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string device = ptsname(master);
    const int other = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    termios before {};
    ASSERT_EQ(::tcgetattr(other, &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);  // a fresh pseudo-terminal echoes, like a user's shell

    PortPtr port = makePort();
    const PortAttr attr = attrFor(device);
    ASSERT_EQ(port->open(&attr), 1);
    termios during {};
    ASSERT_EQ(::tcgetattr(other, &during), 0);
    EXPECT_FALSE(during.c_lflag & ECHO);  // raw while we have it
    port->close();
    termios after {};
    ASSERT_EQ(::tcgetattr(other, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);

    ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
    EXPECT_EQ(port->open(&attr), 0);  // refused even where root could open it
    int exclusive = 0;
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ::close(other);
    ::close(master);
}

} // namespace
} // namespace korven
