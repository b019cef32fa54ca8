// One command and its reply over a port: stale bytes are not the reply,
// unsolicited lines go back to the port in order, and every exchange ends
// in time however the card talks.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <thread>

#include "link/exchange/CardExchange.h"
#include "link/exchange/ExchangeWatch.h"
#include "link/tests/FakePort.h"

namespace korven::atlink {
namespace {

using link::test::FakePort;

TEST(CardExchange, StaleBytesGoBackAndTheReplyIsTheCommandsOwn) {
    FakePort port;
    port.opened = true;
    // The late "OK" of an earlier "AT" and an unsolicited RING wait on the line.
    port.chunks = {"\r\nOK\r\n\r\nRING\r\n"};
    port.replies = {{"AT+CPMS?\r\n", {"\r\n+CPMS: \"SM\",3,50\r\n", "\r\nOK\r\n"}}};
    ExchangeBudget budget;
    const ExchangeResult result = exchange(port, "AT+CPMS?\r\n", budget);
    EXPECT_EQ(result.status, ExchangeStatus::Ok);
    EXPECT_EQ(result.reply, "\r\n+CPMS: \"SM\",3,50\r\n\r\nOK\r\n");
    EXPECT_EQ(port.handedBack, "\r\nOK\r\n\r\nRING\r\n");
}

// An unsolicited line cut off before the command, its tail late: the whole
// line goes back, and its tail is not taken for the reply.
TEST(CardExchange, AStaleLineCutOffGoesBackWholeBeforeTheCommand) {
    FakePort port;
    port.opened = true;
    port.chunks = {"\r\n+", "", "", "CSQ: 20,99\r\n"};
    port.replies = {{"AT+CPMS?\r\n", {"\r\n+CPMS: \"SM\",3,50\r\n", "\r\nOK\r\n"}}};
    const ExchangeResult result = exchange(port, "AT+CPMS?\r\n", ExchangeBudget{});
    EXPECT_EQ(result.status, ExchangeStatus::Ok);
    EXPECT_EQ(result.reply, "\r\n+CPMS: \"SM\",3,50\r\n\r\nOK\r\n");
    EXPECT_EQ(port.handedBack, "\r\n+CSQ: 20,99\r\n");
}

// A stale line whose tail never comes holds the command back for the drain's
// limit as the port counts it: a port that says "nothing" at once (a test
// double, a fuzzer's) is asked a handful of times, not spun for a second.
TEST(CardExchange, ACutLineThatNeverEndsIsWaitedForByThePortsTime) {
    FakePort port;
    port.opened = true;
    port.chunks = {"\r\n+CS"};
    port.replies = {{"AT\r\n", {"\r\nOK\r\n"}}};
    const ExchangeResult result = exchange(port, "AT\r\n", ExchangeBudget{});
    EXPECT_EQ(result.status, ExchangeStatus::Ok);
    EXPECT_EQ(port.handedBack, "\r\n+CS");
    EXPECT_LE(port.reads, 15);
}

// A delivered message's header waited on the line, its PDU came inside the
// reply of the next command: both go back, the reply is the command's own.
TEST(CardExchange, AMessageSplitAroundTheCommandGoesBackWhole) {
    const std::string pdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
    const std::string cpms = "\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n\r\nOK\r\n";
    const std::pair<std::string, std::string> messages[] = {
        {"\r\n+CMT: ,27\r\n", pdu},
        // 27.005 text mode: the body is the message's text.
        {"\r\n+CMT: \"+8613800138000\",,\"24/01/02,10:00:00+32\"\r\n", "Hi"},
    };
    for (const auto& [header, body] : messages) {
        FakePort port;
        port.opened = true;
        port.chunks = {header};
        port.replies = {{"AT+CPMS=?\r\n", {body.substr(0, 1), body.substr(1) + "\r\n" + cpms}}};
        const ExchangeResult result = exchange(port, "AT+CPMS=?\r\n", ExchangeBudget{});
        EXPECT_EQ(result.status, ExchangeStatus::Ok) << body;
        EXPECT_EQ(result.reply, cpms) << body;
        EXPECT_EQ(port.handedBack, header + body + "\r\n") << body;
    }
}

// Found against the simulated card: a message that came right behind a
// send's prompt, cut by the port's read, its PDU's tail still on the way
// when the body goes out. Handed back cut, the tail was read as the first
// line of the body's reply and the message was lost.
TEST(CardExchange, ALineCutBehindTheReplyIsReadToItsEndBeforeItGoesBack) {
    // The delivered-message example of the dreamfabric.com/sms PDU tutorial.
    const std::string pdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
    const std::string body = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37\x1a";
    FakePort port;
    port.opened = true;
    port.replies = {{"AT+CMGS=23\r\n", {"\r\n> \r\n+CMT: ,27\r\n" + pdu.substr(0, 52), "", pdu.substr(52) + "\r\n"}},
                    {body, {"\r\n+CMGS: 5\r\n\r\nOK\r\n"}}};
    ExchangeBudget prompt;
    prompt.promptEnds = true;
    EXPECT_EQ(exchange(port, "AT+CMGS=23\r\n", prompt).status, ExchangeStatus::Prompt);
    const ExchangeResult sent = exchange(port, body, ExchangeBudget{});
    EXPECT_EQ(sent.status, ExchangeStatus::Ok);
    EXPECT_EQ(sent.reply, "\r\n+CMGS: 5\r\n\r\nOK\r\n");
    EXPECT_EQ(port.handedBack, "\r\n+CMT: ,27\r\n" + pdu + "\r\n");
}

// Found at 9600 baud: a result behind the reply, its LF still on the way.
// Handed back with its CR only, it waited in the dispatcher for a LF the
// next command's drain dropped as a bare line end.
TEST(CardExchange, AResultBehindTheReplyGoesBackWithItsLineFeed) {
    struct Row {
        std::string cut;  // the result as far as the reply's last read brings it
        std::string result;
    };
    // Cut after its CR, and after a blank (which here ends no prompt).
    const Row rows[] = {{"\r\n+CSQ: 5,99\r", "\r\n+CSQ: 5,99\r\n"}, {"\r\n+CMT: ", "\r\n+CMT: ,27\r\n"}};
    for (const Row& row : rows) {
        FakePort port;
        port.opened = true;
        port.replies = {{"AT+CCLK?\r\n", {"\r\n+CCLK: \"26/12/18,08:19:32+00\"\r\n\r\nOK\r\n" + row.cut,
                                           row.result.substr(row.cut.size())}}};
        EXPECT_EQ(exchange(port, "AT+CCLK?\r\n", ExchangeBudget{}).status, ExchangeStatus::Ok) << row.cut;
        EXPECT_EQ(port.handedBack, row.result) << row.cut;
    }
}

TEST(CardExchange, UnsolicitedLinesInsideTheReplyGoBackInOrder) {
    FakePort port;
    port.opened = true;
    port.replies = {{"AT+CPBR=1,3\r\n",
                     {"\r\n+CPBR: 1,\"10086\",129,\"A\"\r\n\r\nRI", "NG\r\n+CPBR: 2,\"10010\",129,\"B\"\r\n",
                      "\r\n+CSQ: 20,99\r\n+CPBR: 3,\"95555\",129,\"C\"\r\n\r\nOK\r\n\r\n+CMTI: \"SM\",4\r\n"}}};
    const ExchangeResult result = exchange(port, "AT+CPBR=1,3\r\n", ExchangeBudget{});
    EXPECT_EQ(result.status, ExchangeStatus::Ok);
    EXPECT_EQ(result.reply, "\r\n+CPBR: 1,\"10086\",129,\"A\"\r\n+CPBR: 2,\"10010\",129,\"B\"\r\n"
                            "+CPBR: 3,\"95555\",129,\"C\"\r\n\r\nOK\r\n");
    EXPECT_EQ(port.handedBack, "\r\nRING\r\n\r\n+CSQ: 20,99\r\n\r\n+CMTI: \"SM\",4\r\n");
}

TEST(CardExchange, OutcomesOtherThanOk) {
    struct Row {
        const char* name;
        const char* command;
        std::vector<std::string> reply;
        ExchangeStatus status;
        std::size_t maxReply = 64 * 1024;
        int maxLines = INT_MAX;
    };
    const std::vector<Row> rows = {
        {"error", "AT+CMGR=9\r\n", {"\r\n+CMS ERROR: 321\r\n"}, ExchangeStatus::Error},
        {"anotherCommandsAnswer",
         "AT+CMGL=4\r\n",
         {"\r\n+CPMS: 3,50,3,50,3,50\r\n\r\nOK\r\n"},
         ExchangeStatus::Mismatch},
        {"silence", "AT\r\n", {}, ExchangeStatus::NoAnswer},
        {"noFinalResult", "AT\r\n", {"\r\nver2,05\r\n"}, ExchangeStatus::NoAnswer},
        {"tooLong",
         "AT+CPBR=1,9\r\n",
         {"\r\n+CPBR: 1,\"1\",129,\"A\"\r\n", "\r\n+CPBR: 2,\"1\",129,\"B\"\r\n"},
         ExchangeStatus::Overflow,
         30},
        {"oneEndlessLine",
         "AT+CPBR=1,9\r\n",
         {std::string(20, 'x'), std::string(20, 'x'), "\r\nOK\r\n"},
         ExchangeStatus::Overflow,
         30},
        {"prompt", "AT+CMGS=23\r\n", {"\r\n> "}, ExchangeStatus::Prompt},
        // A list of two entries that goes on: more lines than it can hold,
        // though far fewer bytes than its byte bound.
        {"moreLinesThanEntries",
         "AT+CPBR=1,2\r\n",
         {"\r\n+CPBR: 1,\"1\",129,\"A\"\r\n", "+CPBR: 2,\"1\",129,\"B\"\r\n", "+CPBR: 1,\"1\",129,\"A\"\r\n",
          "+CPBR: 2,\"1\",129,\"B\"\r\n", "\r\nOK\r\n"},
         ExchangeStatus::Overflow,
         std::size_t{64} * 1024,
         3},
        {"listWithinItsLines",
         "AT+CPBR=1,2\r\n",
         {"\r\n+CPBR: 1,\"1\",129,\"A\"\r\n", "+CPBR: 2,\"1\",129,\"B\"\r\n", "\r\nOK\r\n"},
         ExchangeStatus::Ok,
         std::size_t{64} * 1024,
         3},
    };
    for (const auto& row : rows) {
        FakePort port;
        port.opened = true;
        port.replies = {{row.command, row.reply}};
        ExchangeBudget budget;
        budget.readWaitMs = 1;
        budget.silentReads = 2;
        budget.maxReply = row.maxReply;
        budget.maxLines = row.maxLines;
        budget.promptEnds = std::string_view(row.command).starts_with("AT+CMGS");
        EXPECT_EQ(exchange(port, row.command, budget).status, row.status) << row.name;
    }
    FakePort closed;
    EXPECT_EQ(exchange(closed, "AT\r\n", ExchangeBudget{}).status, ExchangeStatus::Closed);
    EXPECT_TRUE(closed.written.empty());
}

TEST(CardExchange, AWatchedExchangeReportsItsLinesAsTheyComeWhileItHoldsThePort) {
    FakePort port;
    port.opened = true;
    port.replies = {{"AT+CPBR=1,3\r\n",
                     {"\r\n+CPBR: 1,\"1\",129,\"A\"\r\n\r\nRING", "", "\r\n+CPBR: 2,\"2\",129,\"B\"\r\n+CPBR: 3,",
                      "\"3\",129,\"C\"\r\n\r\nOK\r\n"}}};
    std::vector<int> lines;
    std::vector<int> held;
    {
        WatchExchanges watch([&](const ExchangeProgress& p) {
            lines.push_back(p.replyLines);
            held.push_back(port.held);
            // An exchange started from inside the watcher reports to nobody.
            EXPECT_FALSE(exchangesWatched());
        });
        EXPECT_EQ(exchange(port, "AT+CPBR=1,3\r\n", ExchangeBudget{}).status, ExchangeStatus::Ok);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 2, 4}));  // the silence reports too; the unsolicited RING is no line of it
    EXPECT_EQ(held, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(port.held, 0);
    EXPECT_EQ(port.handedBack, "\r\nRING\r\n");
    EXPECT_FALSE(exchangesWatched());
}

TEST(CardExchange, ACommandStartedWhileAnotherExchangeRunsIsRefusedUnsent) {
    // A timer the watcher lets run must not take the outer reply's bytes.
    FakePort port;
    port.opened = true;
    port.replies = {{"AT+CPBR=1,1\r\n", {"\r\n+CPBR: 1,\"1\",129,\"A\"\r\n", "\r\nOK\r\n"}}};
    std::optional<ExchangeStatus> nested;
    {
        WatchExchanges watch([&](const ExchangeProgress&) {
            if (!nested) nested = exchange(port, "AT+CPMS?\r\n", ExchangeBudget{}).status;
        });
        const ExchangeResult outer = exchange(port, "AT+CPBR=1,1\r\n", ExchangeBudget{});
        EXPECT_EQ(outer.status, ExchangeStatus::Ok);
        EXPECT_NE(outer.reply.find("+CPBR: 1,"), std::string::npos);
    }
    EXPECT_EQ(nested, ExchangeStatus::Closed);
    EXPECT_EQ(port.written, (std::vector<std::string>{"AT+CPBR=1,1\r\n"}));
    // Once the outer one has ended, the next command goes out as usual.
    port.replies = {{"AT\r\n", {"\r\nOK\r\n"}}};
    EXPECT_EQ(exchange(port, "AT\r\n", ExchangeBudget{}).status, ExchangeStatus::Ok);
}

TEST(CardExchange, AWatchedExchangeWaitsInSlicesThatAddUpToItsSilence) {
    for (const bool watched : {false, true}) {
        FakePort port;
        port.opened = true;
        ExchangeBudget budget;
        budget.readWaitMs = 120;
        budget.silentReads = 1;
        int reports = 0;
        std::optional<WatchExchanges> watch;
        if (watched) watch.emplace([&](const ExchangeProgress&) { ++reports; });
        EXPECT_EQ(exchange(port, "AT\r\n", budget).status, ExchangeStatus::NoAnswer);
        // The first read is the stale-byte check, which never waits.
        const std::vector<int> waits(port.waits.begin() + 1, port.waits.end());
        EXPECT_EQ(waits, watched ? (std::vector<int>{50, 50, 20}) : (std::vector<int>{120})) << watched;
        EXPECT_EQ(reports, watched ? 2 : 0);  // the silence that ends it reports nothing
    }
}

// A card that sends a byte at a time and never a final result.
class DripPort final : public IPort {
public:
    explicit DripPort(int gapMs = 5) : gapMs_(gapMs) {}
    int setLogFile(const char16_t*) override { return 1; }
    int closeLogFile() override { return 1; }
    int open(const PortAttr*) override { return 1; }
    int purge() override { return 1; }
    int isOpen() override { return 1; }
    int read(char* buffer, int, int* count, int timeoutMs) override {
        if (timeoutMs == 0) return *count = 0, 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs_));
        buffer[0] = 'x';
        *count = 1;
        return 1;
    }
    int write(const char*, int, int) override { return 1; }
    const char* sendCommand(const char*, int, int) override { return nullptr; }
    int setNotification(platform::MessageTarget*, int, int, unsigned) override { return 1; }
    int stopNotification() override { return 1; }
    int close() override { return 1; }
    void release() override {}
    int handBack(const char*, int) override { return 1; }

private:
    int gapMs_;
};

TEST(CardExchange, ADripEndsAtTheDeadline) {
    DripPort port;
    ExchangeBudget budget;
    budget.readWaitMs = 1000;  // every read brings a byte well within it
    budget.silentReads = 10;
    budget.overallMs = 150;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(port, "AT+CPBR=1,250\r\n", budget).status, ExchangeStatus::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(CardExchange, AReplyFarBelowTheSlowestLineEndsLongBeforeItsDeadline) {
    DripPort port(50);  // 20 bytes a second, each read well within its wait
    ExchangeBudget budget;
    budget.readWaitMs = 1000;
    budget.overallMs = 60000;
    budget.maxReply = 1 << 20;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(port, "AT+CPBR=1,250\r\n", budget).status, ExchangeStatus::NoAnswer);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(CardExchange, DeadlineGrowsWithTheLargestReply) {
    EXPECT_EQ(overallForReply(1000, 0), 2000);
    EXPECT_EQ(overallForReply(1000, 9600), 1000 + 20000 + 1000);
}

} // namespace
} // namespace korven::atlink
