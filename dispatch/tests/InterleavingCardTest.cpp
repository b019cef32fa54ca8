// The interleaving table against the simulated card over the real port
// component, paced as a real line: each unsolicited result the card sends
// while it answers a command of a download, a send or a sync (between any
// two lines of the reply, behind it, or its header just before the command
// and its body inside the reply) reaches the dispatcher exactly once and in
// one piece, and the command's reply is the one a quiet card gives.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/Port.h"
#include "dispatch/tests/InterleavingCases.h"
#include "link/exchange/CardExchange.h"
#include "link/exchange/LineSplitter.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"

namespace korven::dispatch::test {
namespace {

using namespace std::chrono_literals;
using cardsim::testkit::CardPace;

// A message submission of the dreamfabric.com/sms tutorial ("hellohello"
// to +46708251358), with an empty service centre: 23 octets behind it.
const std::string kSubmitPdu = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";

struct CardReply {
    const char* name;
    std::string command;
    const char* rule;  // the command the card's "inside" rule names
    bool toText = false;  // the result goes into the reply to the text sent
    bool promptEnds = false;
    bool varies = false;  // the card's time or the next message reference: its digits change
};

// What a download (storage, capacity, list), a send (prompt, body) and a
// sync (clock, memo status) read from the card.
const std::vector<CardReply> kCardReplies = {
    {"storage", "AT+CPMS=\"ME\",\"ME\"\r\n", "AT+CPMS="},
    {"capacity", "AT+CPMS?\r\n", "AT+CPMS?"},
    {"list", "AT+CMGL=4\r\n", "AT+CMGL"},
    {"sendPrompt", "AT+CMGS=23\r\n", "AT+CMGS", false, true},
    {"sendBody", kSubmitPdu + "\x1a", "AT+CMGS", true, false, true},
    {"clock", "AT+CCLK?\r\n", "AT+CCLK", false, false, true},
    {"memoStatus", "AT##MMI80\r\n", "AT##MMI80"},
};

// Two stored messages of the demo card (scripts/demo-state.json), so the
// list has lines to put results between; both read, so listing them
// changes nothing.
nlohmann::json cardState() {
    return nlohmann::json::parse(R"({"sms": {"memoryName": "ME", "storages": {"ME": {"capacity": 200, "messages": [
        {"index": 1, "status": 1, "pdu": "0891683108200505F0040D91683119325476F80000622151214475231ECD72999E769F41EDB7BD4C06D1DF20A33C4D0EE74131980E067301"},
        {"index": 2, "status": 1, "pdu": "0891683108200505F0040D91683119325476F80000622151214475231ECD72999E769F41EDB7BD4C06D1DF20A33C4D0EE74131980E067301"}]}}}})");
}

std::string withoutDigits(std::string text) {
    for (char& c : text)
        if (c >= '0' && c <= '9') c = '#';
    return text;
}

class CardInterleaving : public ::testing::TestWithParam<CardPace> {
protected:
    platform::PollEventLoop loop;
    platform::MessageHandlers target{loop};
    std::vector<std::string> deliveries;
    std::unique_ptr<cardsim::testkit::SimulatedCard> card;
    IPort* port = nullptr;

    void SetUp() override {
        platform::installEventLoop(&loop);
        target.on(platform::kMsgPortData, [this](std::uintptr_t bytes, std::intptr_t count) {
            // The port's message carries its bytes' address as an integer.
            deliveries.emplace_back(reinterpret_cast<const char*>(bytes),  // NOLINT(performance-no-int-to-ptr)
                                    static_cast<std::size_t>(count));
            return std::intptr_t{0};
        });
        cardsim::testkit::CardOptions options;
        options.state = cardState();
        options.baud = GetParam().baud;
        options.registerForDiscovery = false;
        card = std::make_unique<cardsim::testkit::SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
        ASSERT_TRUE(CreatePort(&port, 1));
        PortAttr attr{};
        for (std::size_t i = 0; i < card->devicePath().size() && i + 1 < std::size(attr.ComName); ++i)
            attr.ComName[i] = static_cast<char16_t>(card->devicePath()[i]);
        attr.BaudRate = static_cast<std::uint32_t>(GetParam().baud);
        ASSERT_TRUE(port->open(&attr));
        port->setNotification(&target, 0, 0, platform::kMsgPortData);
        // Quiet, without echo, the storage the list reads selected.
        ASSERT_TRUE(exchange({"", "ATE0\r\n", ""}).succeeded());
    }
    void TearDown() override {
        if (port) {
            port->stopNotification();
            port->close();
            port->release();
        }
        platform::installEventLoop(nullptr);
    }

    atlink::ExchangeResult exchange(const CardReply& reply) {
        // A send's body follows its prompt: the card takes it only in text mode.
        atlink::ExchangeBudget prompt;
        prompt.promptEnds = true;
        if (reply.toText && !atlink::exchange(*port, "AT+CMGS=23\r\n", prompt).succeeded()) return {};
        atlink::ExchangeBudget budget;
        budget.promptEnds = reply.promptEnds;
        atlink::ExchangeResult result = atlink::exchange(*port, reply.command, budget);
        // After a prompt the card waits for the body: the send ends as it would.
        if (reply.promptEnds) atlink::exchange(*port, kSubmitPdu + "\x1a", atlink::ExchangeBudget{});
        return result;
    }
    // Runs the loop until the port has handed over what came, and a while
    // longer, so a result delivered twice would show.
    void settle(std::size_t expected) {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (delivered(deliveries).size() < expected && std::chrono::steady_clock::now() < end) loop.runFor(10ms);
        loop.runFor(60ms);
    }
};

TEST_P(CardInterleaving, EveryResultInsideEveryReplyArrivesOnceAndTheReplyIsRight) {
    int runs = 0;
    for (const CardReply& reply : kCardReplies) {
        const atlink::ExchangeResult quiet = exchange(reply);
        ASSERT_TRUE(quiet.succeeded()) << reply.name;
        settle(0);
        deliveries.clear();
        const std::size_t lines = atlink::splitLines(quiet.reply).size();
        for (const Result& result : kResults) {
            struct Place {
                std::string before;  // sent just before the command
                std::size_t afterLines;  // where in the reply the rest goes
                std::string inside;
            };
            std::vector<Place> places;
            for (std::size_t at = 0; at <= lines; ++at) places.push_back({"", at, result.text});
            if (result.split)
                places.push_back({result.text.substr(0, result.split), 0, result.text.substr(result.split)});
            for (const Place& place : places) {
                const std::string where = std::string(reply.name) + " " + result.name + " after line " +
                                          std::to_string(place.afterLines) + (place.before.empty() ? "" : " split");
                if (!place.before.empty()) {
                    // The header reaches the notification target before the command.
                    ASSERT_TRUE(card->send(place.before));
                    const auto end = std::chrono::steady_clock::now() + 3s;
                    while (deliveries.empty() && std::chrono::steady_clock::now() < end) loop.runFor(10ms);
                    ASSERT_FALSE(deliveries.empty()) << where;
                }
                ASSERT_TRUE(card->ctl({reply.toText ? "inside-text" : "inside", reply.rule,
                                       std::to_string(place.afterLines), place.inside})
                                .ok)
                    << where;
                const atlink::ExchangeResult got = exchange(reply);
                ASSERT_TRUE(got.succeeded()) << where;
                EXPECT_EQ(reply.varies ? withoutDigits(got.reply) : got.reply,
                          reply.varies ? withoutDigits(quiet.reply) : quiet.reply)
                    << where;
                settle(1);
                std::string raw;  // the port's deliveries, each in brackets
                for (const auto& d : deliveries) raw += "[" + d + "]";

                EXPECT_EQ(delivered(deliveries), std::vector<std::string>{unframed(result.text)})
                    << where << " " << raw;
                deliveries.clear();
                ++runs;
            }
        }
    }
    EXPECT_GT(runs, 100);
}

INSTANTIATE_TEST_SUITE_P(Paced, CardInterleaving,
                         ::testing::Values(cardsim::testkit::kCardPaces[0], cardsim::testkit::kCardPaces[2]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven::dispatch::test
