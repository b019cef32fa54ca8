// Notices from what the simulated card sends, through the real port
// component, dispatcher and SMS library: a stored message read by its
// index, a message delivered directly, a call, the storage nearly full, and
// nothing at all with notices off.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "cardhost/testkit/SimulatedCard.h"
#include "dispatch/RecordingFrame.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "link/exchange/CardExchange.h"
#include "contracts/Port.h"
#include "notify/ArrivalWatch.h"
#include "notify/RecordingNotifier.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"
#include "smsvane/SmsService.h"

namespace korven::notify {
namespace {

using namespace std::chrono_literals;
using cardsim::testkit::CardOptions;
using cardsim::testkit::SimulatedCard;

const NoticeTexts kTexts{u"来自 %1 的新短信", u"收到新短信", u"%1 来电", u"来电", u"短信存储空间即将用完（%1/%2）",
                         u"请删除一些短信"};

std::u16string phonebook(std::u16string_view number) { return sameNumber(number, u"13800138000") ? u"Alice" : u""; }

struct ArrivalOnCard : ::testing::Test {
    platform::PollEventLoop loop;
    platform::MessageHandlers target{loop};
    dispatch::RecordingFrame frame;
    dispatch::UnsolicitedDispatcher dispatcher{frame, nullptr, nullptr, [] { return 0; }};
    RecordingNotifier notifier;
    bool notifyOn = true;
    ArrivalWatch watch{nullptr, [this] { return notifyOn; }, kTexts};
    std::unique_ptr<SimulatedCard> card;
    IPort* port = nullptr;
    std::unique_ptr<sms::SmsService> sms;
    int baud = 115200;

    void start(nlohmann::json smsState = nlohmann::json::object(), const nlohmann::json& cardState = nullptr) {
        platform::installEventLoop(&loop);
        target.on(platform::kMsgPortData, [this](std::uintptr_t bytes, std::intptr_t count) {
            // The port hands the bytes over as a message word.
            dispatcher.onPortData(reinterpret_cast<const char*>(bytes),  // NOLINT(performance-no-int-to-ptr)
                                  static_cast<std::size_t>(count));
            return std::intptr_t{0};
        });
        CardOptions options;
        options.state = {{"sms", smsState}};
        if (!cardState.is_null()) options.state["card"] = cardState;
        options.baud = baud;  // replies and results arrive in pieces, as from a card
        options.registerForDiscovery = false;
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
        ASSERT_TRUE(CreatePort(&port, 1));
        PortAttr attr{};
        for (std::size_t i = 0; i < card->devicePath().size() && i + 1 < std::size(attr.ComName); ++i)
            attr.ComName[i] = static_cast<char16_t>(card->devicePath()[i]);
        attr.BaudRate = static_cast<std::uint32_t>(baud);
        ASSERT_TRUE(port->open(&attr));
        sms::SmsSettings settings;
        settings.retryTimes = 3;
        settings.readOneTimeout = 1000;
        sms = std::make_unique<sms::SmsService>(settings);
        sms->setPort(port);
        ASSERT_EQ(sms->setMode(0), 1);
        port->setNotification(&target, 0, 0, platform::kMsgPortData);
        dispatcher.setSms(sms.get());
        dispatcher.setArrivalListener(&watch);
        watch.setSms(sms.get());
        watch.setNotifier(&notifier);
        watch.setNameLookup(phonebook);
        watch.setStatusText([this](std::u16string_view text) { frame.setPaneText(1, text, 0); });
    }
    void TearDown() override {
        if (port) {
            port->stopNotification();
            port->close();
            port->release();
        }
        platform::installEventLoop(nullptr);
    }
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) loop.runFor(20ms);
        return done();
    }
    bool shownCount(std::size_t n) {
        return runUntil([&] { return notifier.shown.size() >= n; });
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& c : frame.calls)
            if (c.kind == dispatch::FrameCall::Kind::MessageBox) out.push_back(dispatch::describe(c));
        return out;
    }
};

TEST_F(ArrivalOnCard, MessagesAndCallsAreShownWithTheSendersName) {
    start();
    ASSERT_TRUE(card->ctl({"sms-new", "sm", "+8613800138000", "Dinner at 8?\nBring wine"}).ok);
    ASSERT_TRUE(shownCount(1));
    EXPECT_EQ(notifier.shown[0].title, u"来自 Alice 的新短信");
    EXPECT_EQ(notifier.shown[0].body, u"Dinner at 8?\nBring wine");
    EXPECT_EQ(notifier.shown[0].storage, "SM");
    EXPECT_EQ(notifier.shown[0].index, 1);

    // Delivered directly: the notice, and the box now says who sent it.
    ASSERT_TRUE(card->ctl({"sms-deliver", "10086", "你好"}).ok);
    ASSERT_TRUE(shownCount(2));
    EXPECT_EQ(notifier.shown[1].title, u"来自 10086 的新短信");
    EXPECT_EQ(notifier.shown[1].body, u"你好");
    EXPECT_EQ(notifier.shown[1].index, 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"box=收到新短信 - 10086: 你好"});

    // A call: RING shows it, the number replaces it once, repeats do not.
    ASSERT_TRUE(card->urc("RING"));
    ASSERT_TRUE(shownCount(3));
    ASSERT_TRUE(card->urc("+CLIP: \"13800138000\",129"));
    ASSERT_TRUE(card->urc("RING"));
    ASSERT_TRUE(card->urc("+CLIP: \"13800138000\",129"));
    ASSERT_TRUE(card->urc("NO CARRIER"));
    ASSERT_TRUE(runUntil([&] { return !dispatcher.ringing().isRinging(); }));
    ASSERT_EQ(notifier.shown.size(), 4u);
    EXPECT_EQ(notifier.shown[2].title, u"来电");
    EXPECT_EQ(notifier.shown[3].kind, NoticeKind::Call);
    EXPECT_EQ(notifier.shown[3].title, u"Alice 来电");
    // The next call is a call of its own.
    ASSERT_TRUE(card->urc("+CLIP: \"10086\",129"));
    ASSERT_TRUE(shownCount(5));
    EXPECT_EQ(notifier.shown[4].title, u"10086 来电");
}

// A message of three parts, each stored and announced on its own line (the
// simulated card splits a text evenly, parts longer than 140 octets): one
// notice, after the last part, with the whole text as the list reads it.
TEST_F(ArrivalOnCard, ALongMessageGivesOneNoticeWithItsWholeText) {
    start();
    std::string text;
    for (int i = 0; text.size() < 400; ++i) text += "Part text " + std::to_string(i) + ". ";
    ASSERT_TRUE(card->ctl({"sms-long", "sm", "+8613800138000", "3", text}).ok);
    ASSERT_TRUE(shownCount(1));
    runUntil([] { return false; }, 500ms);  // time for any wrong second notice
    ASSERT_EQ(notifier.shown.size(), 1u);
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    ASSERT_EQ(count, 3);
    std::u16string listed;
    for (int i = 0; i < 3; ++i) listed += sms->recordAt(i)->text;
    EXPECT_EQ(notifier.shown[0].title, u"来自 Alice 的新短信");
    EXPECT_EQ(notifier.shown[0].body, messageBody(listed));
    EXPECT_GT(notifier.shown[0].body.size(), 400u);
    EXPECT_EQ(notifier.shown[0].index, 1);
}

// A card with two SIMs says "SM" for either: the message on the SIM that
// is not the library's active one is still read, with sender and text.
TEST_F(ArrivalOnCard, AMessageOnTheOtherSimIsReadWhereItIs) {
    watch.setSimSlots([] { return std::vector<int>{1, 2}; });
    start(nlohmann::json::object(), {{"mmiText", "ver2,03"}});
    ASSERT_EQ(sms->selectActiveSim(2), 1);
    ASSERT_TRUE(card->ctl({"sms-new", "sm1", "+8613800138000", "On SIM one"}).ok);
    ASSERT_TRUE(shownCount(1));
    EXPECT_EQ(notifier.shown[0].title, u"来自 Alice 的新短信");
    EXPECT_EQ(notifier.shown[0].body, u"On SIM one");
}

struct ArrivalAtSpeed : ArrivalOnCard, ::testing::WithParamInterface<int> {};

// The card's results after every line of a list's reply (korven-cardsim's
// "storm": signal, registration, system information, RING and a +CMTI),
// at the slowest and a fast line: the list is right, and each result
// reaches the dispatcher exactly once.
TEST_P(ArrivalAtSpeed, ResultsInsideAListArriveOnce) {
    baud = GetParam();
    notifyOn = false;  // the +CMTI are only counted
    start();
    ASSERT_TRUE(card->ctl({"sms-new", "sm", "+8613800138000", "first"}).ok);
    ASSERT_TRUE(card->ctl({"sms-new", "sm", "10086", "second"}).ok);
    ASSERT_EQ(sms->selectStorage(1), 1);
    // The plain reply's lines (not the echo), each of which the storm follows
    // (and precedes the first).
    atlink::ExchangeBudget raw;
    raw.separateUnsolicited = false;
    const auto plain = atlink::exchange(*port, "AT+CMGL=4\r\n", raw);
    ASSERT_TRUE(plain.succeeded());
    int storms = 1;
    for (std::size_t at = 0; at < plain.reply.size();) {
        const std::size_t end = std::min(plain.reply.find('\n', at), plain.reply.size());
        const std::string_view line = std::string_view(plain.reply).substr(at, end - at);
        if (line.find_first_not_of("\r\n") != std::string_view::npos && !line.starts_with("AT")) ++storms;
        at = end + 1;
    }
    const auto indications = [&] {
        int n = 0;
        for (const auto& c : frame.calls) n += dispatch::describe(c) == "pane1=收到新短信";
        return n;
    };
    ASSERT_TRUE(runUntil([&] { return indications() == 2; }));
    frame.calls.clear();
    ASSERT_TRUE(card->ctl({"storm", "AT+CMGL", "1"}).ok);
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::u16string(sms->recordAt(0)->text), u"first");
    EXPECT_EQ(std::u16string(sms->recordAt(1)->text), u"second");
    EXPECT_TRUE(runUntil([&] { return indications() >= storms; })) << indications() << " of " << storms;
    loop.runFor(300ms);
    EXPECT_EQ(indications(), storms);
    EXPECT_TRUE(dispatcher.ringing().isRinging());
}

INSTANTIATE_TEST_SUITE_P(LineSpeeds, ArrivalAtSpeed, ::testing::Values(9600, 115200));

TEST_F(ArrivalOnCard, NotifyOffShowsNothingAndLeavesTheMessageUnread) {
    notifyOn = false;
    start();
    ASSERT_TRUE(card->ctl({"sms-new", "sm", "+8613800138000", "hello"}).ok);
    ASSERT_TRUE(card->ctl({"sms-deliver", "+8613800138000", "hi"}).ok);
    ASSERT_TRUE(card->urc("+CLIP: \"13800138000\",129"));
    ASSERT_TRUE(runUntil([&] { return dispatcher.ringing().isRinging() && !boxes().empty(); }));
    loop.runFor(200ms);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(boxes(), std::vector<std::string>{"box=收到新短信: hi"});
    // Nothing read it: the card still holds it unread.
    EXPECT_EQ(card->state()["sms"]["storages"]["SM1"]["messages"][0]["status"], 0);
}

TEST_F(ArrivalOnCard, NearlyFullStorageWarnsOnceAndAgainAfterItDropped) {
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 1; i <= 8; ++i) entries.push_back({{"index", i}, {"status", 1}, {"report", 0}});
    start({{"storages", {{"ME", {{"capacity", 10}, {"messages", entries}}}}}});
    ASSERT_EQ(sms->selectStorage(0), 1);
    watch.checkStorage();  // as after a connect: 8 of 10 is not yet
    EXPECT_TRUE(notifier.shown.empty());

    ASSERT_TRUE(card->ctl({"sms-new", "me", "10086", "ninth"}).ok);
    ASSERT_TRUE(shownCount(2));
    EXPECT_EQ(notifier.shown[1].kind, NoticeKind::StorageNearlyFull);
    EXPECT_EQ(notifier.shown[1].title, u"短信存储空间即将用完（9/10）");
    EXPECT_EQ(frame.described().back(), "pane1=短信存储空间即将用完（9/10）");

    ASSERT_TRUE(card->ctl({"sms-new", "me", "10086", "tenth"}).ok);
    ASSERT_TRUE(shownCount(3));
    loop.runFor(200ms);
    EXPECT_EQ(notifier.shown.size(), 3u);  // the tenth message, no second warning

    // Emptied on the card: the next check re-arms, filling up warns again.
    ASSERT_TRUE(card->ctl({"sms-clear", "me"}).ok);
    watch.checkStorage();
    for (int i = 1; i <= 9; ++i) {
        ASSERT_TRUE(card->ctl({"sms-new", "me", "10086", "again " + std::to_string(i)}).ok);
        ASSERT_TRUE(shownCount(3 + static_cast<std::size_t>(i)));
    }
    ASSERT_TRUE(shownCount(13));
    EXPECT_EQ(notifier.shown.back().title, u"短信存储空间即将用完（9/10）");
}

}  // namespace
}  // namespace korven::notify
