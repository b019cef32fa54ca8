// Every unsolicited result the card may send, put between the lines of
// every reply the program reads during a download, a send and a sync (and
// before the command, a message's header there and its PDU in the reply),
// with the port's reads split at every byte: the reply is the command's
// own, and the result reaches the dispatcher whole, exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/tests/InterleavingCases.h"
#include "link/exchange/CardExchange.h"
#include "link/tests/FakePort.h"

namespace korven::dispatch::test {
namespace {

struct Reply {
    const char* name;
    std::string command;
    std::vector<std::string> lines;  // in the card's verbose framing (docs/card-protocol.md)
    bool promptEnds = false;
};

// The replies of a download (storage, list, phonebook, memos), a send and a
// sync.
const std::vector<Reply> kReplies = {
    {"capacity", "AT+CPMS?\r\n", {"\r\n+CPMS: \"SM\",2,50,\"SM\",2,50,\"SM\",2,50\r\n", "\r\nOK\r\n"}},
    {"storages", "AT+CPMS=?\r\n", {"\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n", "\r\nOK\r\n"}},
    {"list",
     "AT+CMGL=4\r\n",
     {"\r\n+CMGL: 1,1,,27\r\n", kDeliverPdu + "\r\n", "+CMGL: 2,1,,27\r\n", kDeliverPdu + "\r\n", "\r\nOK\r\n"}},
    {"sendPrompt", "AT+CMGS=27\r\n", {"\r\n> "}, true},
    {"sendBody", kDeliverPdu + "\x1a", {"\r\n+CMGS: 5\r\n", "\r\nOK\r\n"}},
    {"phonebook",
     "AT+CPBR=1,2\r\n",
     {"\r\n+CPBR: 1,\"10086\",129,\"5F204E09\"\r\n", "+CPBR: 2,\"+8613800138000\",145,\"0041\"\r\n", "\r\nOK\r\n"}},
    {"memos", "AT##MMI81\r\n", {"\r\nMMI00010006xx000c0a\r\n", "\r\nOK\r\n"}},
    {"clock", "AT+CCLK?\r\n", {"\r\n+CCLK: \"24/01/02,10:00:00+32\"\r\n", "\r\nOK\r\n"}},
};

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += lines[i];
    return out;
}

TEST(Interleaving, EveryResultAtEveryPlaceOfEveryReplyArrivesOnceAndTheReplyIsRight) {
    int runs = 0;
    for (const Reply& reply : kReplies) {
        const std::string whole = joined(reply.lines, 0, reply.lines.size());
        for (const Result& result : kResults) {
            // Before the command (with the header only, its body in the
            // reply), and behind each line of the reply.
            struct Place {
                std::string before;  // waiting on the line before the command
                std::string stream;  // what the card sends after it
                std::string expectedReply;
            };
            std::vector<Place> places;
            places.push_back({result.text, whole, whole});
            if (result.split) {
                places.push_back(
                    {result.text.substr(0, result.split), result.text.substr(result.split) + whole, whole});
            }
            for (std::size_t at = 0; at <= reply.lines.size(); ++at) {
                const std::string head = joined(reply.lines, 0, at);
                const std::string tail = joined(reply.lines, at, reply.lines.size());
                // Behind the final result the bytes are not the reply's: the
                // result goes back with them.
                std::string text = head;
                text += result.text;
                text += tail;
                places.push_back({"", std::move(text), whole});
            }
            for (const Place& place : places) {
                for (std::size_t cut = 0; cut <= place.stream.size(); ++cut) {
                    link::test::FakePort port;
                    port.opened = true;
                    if (!place.before.empty()) port.chunks = {place.before};
                    std::vector<std::string> reads = {place.stream.substr(0, cut), place.stream.substr(cut)};
                    if (reads.front().empty()) reads.erase(reads.begin());
                    port.replies = {{reply.command, reads}};
                    atlink::ExchangeBudget budget;
                    budget.promptEnds = reply.promptEnds;
                    const auto outcome = atlink::exchange(port, reply.command, budget);
                    const std::string where = std::string(reply.name) + " " + result.name + " cut " +
                                              std::to_string(cut) + " stream " + place.stream;
                    ASSERT_TRUE(outcome.succeeded()) << where;
                    ASSERT_EQ(outcome.reply, place.expectedReply) << where;
                    // The port hands the bytes over as they came: what was
                    // drained before the command, the rest the exchange
                    // handed back, then what it never read.
                    const std::string& back = port.handedBack;
                    const std::size_t first = std::min(place.before.size(), back.size());
                    std::string unread;
                    for (const std::string& chunk : port.chunks) unread += chunk;
                    const auto results = delivered({back.substr(0, first), back.substr(first), unread});
                    ASSERT_EQ(results, std::vector<std::string>{unframed(result.text)}) << where;
                    ++runs;
                }
            }
        }
    }
    EXPECT_GT(runs, 10000);
}

}  // namespace
}  // namespace korven::dispatch::test
