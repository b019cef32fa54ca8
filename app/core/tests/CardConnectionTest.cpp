// The one connection assembly: the card's clock offset rule, and connecting
// plus preparing the information services against the simulated card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/core/AppCore.h"
#include "app/core/CardConnection.h"
#include "app/core/FactoryLookup.h"
#include "cardsim/testkit/SimulatedCard.h"
#include "platform/MessageHandlers.h"
#include "platform/PollEventLoop.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

// Goes through mktime with the same daylight saving setting as clockOffsetOf, so the expected
// values do not depend on the machine's time zone.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(ClockOffset, TwoDigitYearsAndImpossibleDates) {
    const std::time_t now = localTime(2026, 12, 15, 12, 0, 0);
    // A case without a cardTime expects no offset. Years 79 and 80 sit on the two sides of the
    // century rule (2079 and 1980), 29 February 2000 is a real leap day, and the last four each
    // break one rule: day, month, hour, year.
    struct Case {
        CardClock card;
        std::optional<std::time_t> cardTime;
    } cases[] = {
        {{26, 12, 15, 11, 59, 0}, localTime(2026, 12, 15, 11, 59, 0)},
        {{79, 1, 1, 0, 0, 0}, localTime(2079, 1, 1, 0, 0, 0)},
        {{80, 1, 1, 0, 0, 0}, localTime(1980, 1, 1, 0, 0, 0)},
        {{0, 2, 29, 0, 0, 0}, localTime(2000, 2, 29, 0, 0, 0)},
        {{26, 2, 31, 0, 0, 0}, std::nullopt},
        {{26, 13, 1, 0, 0, 0}, std::nullopt},
        {{26, 1, 1, 24, 0, 0}, std::nullopt},
        {{100, 1, 1, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto offset = clockOffsetOf(c.card, now);
        // Asserted, not just expected: once both sides agree, a present offset means that cardTime
        // below holds a value too.
        ASSERT_EQ(offset.has_value(), c.cardTime.has_value()) << c.card.year2 << "-" << c.card.month << "-" << c.card.day;
        if (offset) {
            // The first case gives 60; the 2079 case gives a negative offset, as that card is
            // ahead of the computer.
            EXPECT_EQ(offset->count(), now - *c.cardTime) << c.card.year2;
        }
    }
}

// Takes the main window's place and ignores what it is asked to show. The one thing it supplies is
// the port data target, which the test sets before connecting.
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
    // These values return in the checks below: "ver2,05" as MMI version 2, -3600 as a clock offset
    // of about +3600, and the name length 30 as the first phonebook limit.
    options.state = {{"card", {{"mmiText", "ver2,05"}}},
                     {"clock", {{"offsetSeconds", -3600}}},
                     {"phonebook", {{"me", {{"nameLength", 30}}}}}};
    options.baud = 57600;
    cardsim::testkit::SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);

    test::TempDir dir;
    // CalendarEnable=1 makes prepareServices ask for the clock; with 0, clockRead would stay
    // false.
    dir.write("KORVEN.ini", "[Window]\nMutex=0\n[Setting]\nCalendarEnable=1\n");
    platform::PollEventLoop loop;
    // Installed before the application object is made and taken out only after the inner block has
    // destroyed it.
    platform::installEventLoop(&loop);
    platform::MessageHandlers target(loop);
    {
        AppCoreOptions o;
        o.programPath = dir.path() / "KORVEN";
        o.factories = findModuleFactories(std::getenv("KORVEN_TEST_BIN"));
        AppCore core(o);
        ASSERT_EQ(core.startUp(), StartupResult::Ok);
        // Declared after core and so destroyed before it, since the destructor still calls into
        // core.
        CardConnection connection(core);
        QuietFrame frame;
        frame.target = &target;
        connection.setFrame(&frame);
        ASSERT_TRUE(connection.connect());

        const ServicesPrepared prepared = connection.prepareServices();
        EXPECT_TRUE(prepared.connected);
        EXPECT_EQ(core.device().simMask, 5);
        EXPECT_EQ(core.device().mmiVersion, 2);
        EXPECT_TRUE(prepared.clockRead);
        // The card runs an hour behind; a second may tick between the reads.
        EXPECT_NEAR(static_cast<double>(core.clockOffset.count()), 3600.0, 2.0);
        EXPECT_TRUE(prepared.limitsRead);
        EXPECT_EQ(core.phonebookLimits[0], 30);

        card.unplug();
        // Waits at most 20 times 50 ms, one second. watchDevices was not called here, so
        // noticeHangUp has to turn the closed port into a disconnect.
        for (int i = 0; i < 20 && core.device().connected; ++i) {
            loop.runFor(std::chrono::milliseconds(50));
            connection.noticeHangUp();
        }
        EXPECT_EQ(core.device().connected, 0);
        // Runs while the connection still lives, so the close-ports function set by its
        // constructor can still be called.
        core.exitInstance();
    }
    platform::installEventLoop(nullptr);
}

} // namespace
} // namespace korven
