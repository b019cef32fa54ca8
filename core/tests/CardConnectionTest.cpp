// The one connection assembly: connecting, preparing the information
// services and noticing the card's loss, against the simulated card on a
// paced line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/AppCore.h"
#include "core/CardConnection.h"
#include "core/FactoryLookup.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "platform/MessageHandlers.h"
#include "platform/PollEventLoop.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

struct QuietFrame final : link::ConnectFrame {
    platform::MessageTarget* target = nullptr;
    void setPaneText(int, std::u16string_view, std::uint32_t) override {}
    void setTrayIcon(int) override {}
    void resetAfterDeviceLoss(int) override {}
    void setServiceEnabled(int) override {}
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view) override {}
    platform::MessageTarget* portDataTarget() override { return target; }
};

TEST(CardConnection, ConnectsAndPreparesTheServicesAgainstTheCard) {
    using cardsim::testkit::CardOptions;
    CardOptions options;
    options.state = {{"card", {{"mmiText", "ver2,05"}}},
                     {"clock", {{"offsetSeconds", -3600}}},
                     {"phonebook", {{"me", {{"nameLength", 30}}}}}};
    options.baud = 57600;
    cardsim::testkit::SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);

    test::TempDir dir;
    dir.write("KORVEN.ini", "[Window]\nMutex=0\n[Setting]\nCalendarEnable=1\n");
    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    platform::MessageHandlers target(loop);
    {
        AppCoreOptions o;
        o.programPath = dir.path() / "KORVEN";
        o.factories = findModuleFactories(std::getenv("KORVEN_TEST_BIN"));
        AppCore core(o);
        ASSERT_EQ(core.startUp(), StartupResult::Ok);
        CardConnection connection(core);
        QuietFrame frame;
        frame.target = &target;
        connection.setFrame(&frame);
        ASSERT_TRUE(connection.connect());

        connection.prepareServices();
        EXPECT_EQ(core.device().connected, 1);
        EXPECT_EQ(core.device().simMask, 5);
        EXPECT_EQ(core.device().mmiVersion, 2);
        // The card runs an hour behind; a second may tick between the reads.
        EXPECT_NEAR(static_cast<double>(core.clockOffset.count()), 3600.0, 2.0);
        EXPECT_EQ(core.phonebookLimits[0], 30);

        card.unplug();
        for (int i = 0; i < 20 && core.device().connected; ++i) {
            loop.runFor(std::chrono::milliseconds(50));
            connection.noticeHangUp();
        }
        EXPECT_EQ(core.device().connected, 0);
        core.exitInstance();
    }
    platform::installEventLoop(nullptr);
}

} // namespace
} // namespace korven
