// The dispatcher and the status model behind the real port component,
// listening to the simulated card over a pseudo-terminal paced like a real
// line, so results arrive in pieces as they do from a card.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "dispatch/RecordingFrame.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/Port.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"
#include "status/StatusModel.h"

namespace korven::dispatch::test {
namespace {

using namespace std::chrono_literals;
using cardsim::testkit::CardOptions;
using cardsim::testkit::SimulatedCard;

// Connects the simulated card to the dispatcher: port data comes as a message through the loop,
// the target's handler passes the bytes to onPortData, and the views callback carries hints back
// into the model. Member order matters, since target is built from loop, and model and dispatcher
// from frame.
struct CardDispatch : ::testing::Test {
    platform::PollEventLoop loop;
    platform::MessageHandlers target{loop};
    RecordingFrame frame;
    status::StatusModel model{frame};
    UnsolicitedDispatcher dispatcher{frame, &model, nullptr, [] { return 0; }};
    std::unique_ptr<SimulatedCard> card;
    IPort* port = nullptr;

    void SetUp() override {
        platform::installEventLoop(&loop);
        frame.views = [this](unsigned hint, const status::HintText& text) { model.onUpdate(hint, &text); };
        target.on(platform::kMsgPortData, [this](std::uintptr_t bytes, std::intptr_t count) {
            dispatcher.onPortData(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
            return std::intptr_t{0};
        });
        CardOptions options;
        options.baud = 115200;
        options.registerForDiscovery = false;
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
        ASSERT_TRUE(CreatePort(&port, 1));
        PortAttr attr{};
        // Stopping one short of the array's size keeps the last element at the zero that attr{}
        // gave it, so the name stays terminated even when the path is cut.
        for (std::size_t i = 0; i < card->devicePath().size() && i + 1 < std::size(attr.ComName); ++i)
            attr.ComName[i] = static_cast<char16_t>(card->devicePath()[i]);
        attr.BaudRate = 115200;
        ASSERT_TRUE(port->open(&attr));
        port->setNotification(&target, 0, 0, platform::kMsgPortData);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the port may not have been
        // created yet.
        if (port) {
            port->stopNotification();
            port->close();
            port->release();
        }
        // The loop dies with the fixture, so the installed pointer must not outlast it.
        platform::installEventLoop(nullptr);
    }
    // Runs the loop in 20 ms slices until done() holds or 5 seconds have passed. The result is a
    // last call of done(), so a condition met in the final slice still counts.
    template <class Done>
    bool runUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) loop.runFor(20ms);
        return done();
    }
    // Looks for one call in its text form, whatever its place in the list or the number of times
    // it was made.
    bool called(const std::string& call) const {
        for (const auto& c : frame.calls) {
            if (describe(c) == call) return true;
        }
        return false;
    }
};

TEST_F(CardDispatch, StatusResultsFromTheCardReachTheWindow) {
    ASSERT_TRUE(card->urc("^SYSINFO:2,3,0,15,1"));
    ASSERT_TRUE(card->urc("+COPS: 0,2,\"46000\",2"));
    ASSERT_TRUE(card->urc("+CSQ: 150,99"));
    // "+CSQ" was sent last and results are routed in order, so once its icon is recorded the two
    // earlier results have been handled as well.
    ASSERT_TRUE(runUntil([&] { return called("signal=163"); }));
    EXPECT_TRUE(called("pane3=中国移动(TD-SCDMA)"));
    EXPECT_EQ(model.texts().systemMode, u"TD-SCDMA模式");
    EXPECT_EQ(model.texts().simState, u"USIM卡状态有效");

    // Several results in one burst, each parsed from its own line.
    ASSERT_TRUE(card->send("\r\n+CREG: 1,\"00C3\",\"0010\",2\r\n\r\n^SYSINFO:2,3,1,3,1,0,3\r\n\r\n+CSQ: 20,99\r\n"));
    ASSERT_TRUE(runUntil([&] { return model.texts().signal == u" 20"; }));
    EXPECT_EQ(model.texts().cellInfo, u"EDGE模式");
    EXPECT_EQ(model.texts().serviceStatus, u"完整服务");
    EXPECT_EQ(model.gsmMode(), 1);
    EXPECT_TRUE(called("pane2=漫游"));
}

TEST_F(CardDispatch, CallBlinksOnceUntilTheCallEnds) {
    frame.currentTrayIcon = 158;
    ASSERT_TRUE(card->urc("RING"));
    ASSERT_TRUE(card->urc("+CLIP: \"13800138000\",129"));
    ASSERT_TRUE(card->urc("RING"));
    // True from the first "RING" on; the other two results may still be on their way, which is
    // harmless because start() ignores repeats.
    ASSERT_TRUE(runUntil([&] { return dispatcher.ringing().isRinging(); }));
    // The recording frame runs no timer, so the test makes the ticks itself: the first shows 158,
    // the second 179.
    dispatcher.ringing().onBlinkTimer();
    dispatcher.ringing().onBlinkTimer();
    ASSERT_TRUE(card->urc("NO CARRIER"));
    ASSERT_TRUE(runUntil([&] { return !dispatcher.ringing().isRinging(); }));
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"ringing=start", "tray=158", "tray=179", "pane1= ",
                                                           "ringing=stop", "tray=158"}));
}

} // namespace
} // namespace korven::dispatch::test
