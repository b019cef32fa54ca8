// Notices of the program against korven-cardsim, with the desktop replaced
// by a recording notifier: a stored message, a delivered one and a call
// raise notices that name the sender from the information window's
// phonebook; a click opens the information window; a nearly full storage
// is announced after the connect; Notify=0 gives none and the old box.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/tests/TestProgram.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/PhonebookEntry.h"
#include "notify/RecordingNotifier.h"
#include "store/InfoStore.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::CardPace;
using korven::cardsim::testkit::kCardPaces;
using korven::cardsim::testkit::SimulatedCard;

namespace {

struct Program : TestProgram {
    Program(SimulatedCard& card, const std::string& ini)
        : TestProgram(card, "[AutoTest]\r\nAutoLoadSMS=0\r\n" + ini,
                      {nullptr, std::make_unique<notify::RecordingNotifier>(), nullptr}) {}

    CInfoWindow& info() { return host(); }
    bool shown(std::size_t n) {
        return waitFor([&] { return notifier->shown.size() >= n; });
    }

    notify::RecordingNotifier* notifier = static_cast<notify::RecordingNotifier*>(installedNotifier);
};

void addContact(store::CInfoStore& store, std::u16string_view name, std::u16string_view mobile) {
    PhonebookEntry entry{};
    name.copy(entry.name, std::size(entry.name) - 1);
    mobile.copy(entry.mobile, std::size(entry.mobile) - 1);
    store.addEntry(entry);
}

// Every notice test at each line timing a card may have.
class NoticesOnCard : public ::testing::TestWithParam<CardPace> {};

TEST_P(NoticesOnCard, MessagesAndCallsAreAnnouncedWithTheNameAndAClickOpensTheWindow) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, "");
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(waitFor([&] { return p.connected(); }));

    // Before the information window is open, the number stands for the sender.
    ASSERT_TRUE(card.ctl({"sms-new", "sm", "+8613800138000", "Dinner at 8?"}).ok);
    ASSERT_TRUE(p.shown(1));
    EXPECT_EQ(p.notifier->shown[0].title, u"来自 +8613800138000 的新短信");
    EXPECT_EQ(p.notifier->shown[0].body, u"Dinner at 8?");
    EXPECT_EQ(p.program->mainFrame()->paneText(1), QStringLiteral("收到新短信"));

    // The click opens the information window.
    ASSERT_EQ(p.info().window(), nullptr);
    p.notifier->click(0);
    ASSERT_NE(p.info().window(), nullptr);
    EXPECT_TRUE(p.info().window()->isVisible());
    addContact(*p.info().store(), u"Alice", u"13800138000");

    ASSERT_TRUE(card.ctl({"sms-deliver", "+8613800138000", "On my way"}).ok);
    // Opening the message from the click may have shown the load's own box first.
    const QString deliveredBox = QStringLiteral("收到新短信 - Alice: On my way");
    EXPECT_TRUE(waitFor([&] {
        return std::any_of(p.boxes->shown.begin(), p.boxes->shown.end(),
                           [&](const auto& box) { return box.text == deliveredBox; });
    }));
    ASSERT_EQ(p.notifier->shown.size(), 2u);
    EXPECT_EQ(p.notifier->shown[1].title, u"来自 Alice 的新短信");

    ASSERT_TRUE(card.urc("RING"));
    ASSERT_TRUE(card.urc("+CLIP: \"13800138000\",129"));
    ASSERT_TRUE(p.shown(4));
    EXPECT_EQ(p.notifier->shown[2].title, u"来电");
    EXPECT_EQ(p.notifier->shown[3].title, u"Alice 来电");
    EXPECT_EQ(p.notifier->shown[3].body, u"13800138000");
    // Clicking the call's notice stops the blinking, as a double click on the icon does.
    ASSERT_TRUE(waitFor([&] { return p.program->mainFrame()->timerRunning(808); }));
    p.notifier->click(3);
    EXPECT_FALSE(p.program->mainFrame()->timerRunning(808));
}

TEST_P(NoticesOnCard, NotifyOffRaisesNoneAndKeepsTheBoxAsItWas) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, "[Setting]\r\nNotify=0\r\n");
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(waitFor([&] { return p.connected(); }));
    ASSERT_TRUE(card.ctl({"sms-new", "sm", "+8613800138000", "hello"}).ok);
    ASSERT_TRUE(card.ctl({"sms-deliver", "+8613800138000", "hi"}).ok);
    ASSERT_TRUE(card.urc("+CLIP: \"13800138000\",129"));
    ASSERT_TRUE(waitFor([&] { return !p.boxes->shown.empty() && p.program->mainFrame()->timerRunning(808); }));
    EXPECT_EQ(p.boxes->shown[0].text, QStringLiteral("收到新短信: hi"));
    EXPECT_TRUE(p.notifier->shown.empty());
}

TEST_P(NoticesOnCard, ANearlyFullStorageIsAnnouncedAfterTheConnect) {
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 1; i <= 46; ++i) entries.push_back({{"index", i}, {"status", 1}, {"report", 0}});
    CardOptions options;
    options.state = {
        {"sms",
         {{"storages",
           {{"ME", {{"capacity", 50}, {"messages", entries}}}, {"SM1", {{"capacity", 50}, {"messages", entries}}}}}}}};
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, "");
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.shown(1));
    EXPECT_EQ(p.notifier->shown[0].kind, notify::NoticeKind::StorageNearlyFull);
    EXPECT_EQ(p.notifier->shown[0].title, u"短信存储空间即将用完（46/50）");
    EXPECT_EQ(p.program->mainFrame()->paneText(1), QStringLiteral("短信存储空间即将用完（46/50）"));
}

INSTANTIATE_TEST_SUITE_P(Paces, NoticesOnCard, ::testing::ValuesIn(kCardPaces),
                         [](const ::testing::TestParamInfo<CardPace>& info) { return std::string(info.param.name); });

}  // namespace
