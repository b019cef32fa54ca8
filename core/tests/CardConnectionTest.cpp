// The one connection assembly: connecting, preparing the information
// services and noticing the card's loss, against the simulated card on a
// paced line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cardhost/testkit/SimulatedCard.h"
#include "core/FactoryLookup.h"
#include "core/tests/QuietConnection.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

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
    {
        AppCoreOptions o;
        o.programPath = dir.path() / "KORVEN";
        o.factories = findModuleFactories(std::getenv("KORVEN_TEST_BIN"));
        test::QuietConnection quiet(o);
        AppCore& core = quiet.core;
        ASSERT_EQ(core.startUp(), StartupResult::Ok);
        CardConnection& connection = quiet.connection();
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
            quiet.loop.runFor(std::chrono::milliseconds(50));
            connection.noticeHangUp();
        }
        EXPECT_EQ(core.device().connected, 0);
        core.exitInstance();
    }
}

} // namespace
} // namespace korven
