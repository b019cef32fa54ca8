// The program's message archive against korven-cardsim: the window's message
// load, a message sent from the compose dialog and its delivery report, a
// message delivered directly and one stored and announced all reach the
// archive once; [Setting] Archive=0 leaves it alone.
#include <filesystem>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "archive/Archive.h"
#include "browser/ComposeDialog.h"
#include "browser/MessageActions.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "cardsim/families/SmsCardPdu.h"
#include "app/gui/tests/TestProgram.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::CardPace;
using korven::cardsim::testkit::kCardPaces;
using korven::cardsim::testkit::SimulatedCard;
using nlohmann::json;

namespace {

constexpr char kCentre[] = "+8613800250500";

// The card memory holds a long message listed as parts 2, 1, 3 and a single.
CardOptions cardWithMessages() {
    json messages = json::array();
    const std::u16string parts[] = {u"第一部分 ", u"second part ", u"the end"};
    for (int seq : {2, 1, 3})
        messages.push_back({{"index", seq},
                            {"status", 1},
                            {"pdu", cardsim::sms::deliverPdu(kCentre, "+8613800138000", parts[seq - 1], "261215093000",
                                                             {9, 3, seq})}});
    messages.push_back({{"index", 4},
                        {"status", 0},
                        {"pdu", cardsim::sms::deliverPdu(kCentre, "10086", u"余额 12.5", "261215100000")}});
    CardOptions options;
    options.state = {{"card", {{"mmiText", "ver2,01"}}},
                     {"sms", {{"storages", {{"ME", {{"capacity", 50}, {"messages", messages}}}}}}}};
    return options;
}

// What the archive holds, read as korvenctl reads it: a second connection.
struct ArchiveView {
    std::filesystem::path path;
    std::vector<archive::ArchivedMessage> thread(std::u16string_view number) const {
        std::vector<archive::ArchivedMessage> out;
        if (!std::filesystem::exists(path)) return out;
        auto opened = archive::Archive::open(path);
        if (opened.archive) opened.archive->conversation(number, out);
        return out;
    }
    std::int64_t count() const {
        std::int64_t n = 0;
        if (!std::filesystem::exists(path)) return 0;
        auto opened = archive::Archive::open(path);
        if (opened.archive) opened.archive->count(n);
        return n;
    }
};

ArchiveView archiveBeside(SimulatedCard& card) {
    const std::filesystem::path home = card.folder() / "data";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    return {home / "korven" / "archive.sqlite"};
}

struct Program : TestProgram {
    Program(SimulatedCard& card, const std::string& extra = {})
        : TestProgram(card, "[Setting]\r\nShowMessages=1\r\n" + extra + "[AutoTest]\r\nAutoLoadSMS=0\r\n") {
        started = started && openInfoWindow();
    }
};

class ArchiveInWindow : public ::testing::TestWithParam<CardPace> {};

TEST_P(ArchiveInWindow, WhatTheWindowSeesIsKeptOnceWithItsDeliveryState) {
    SimulatedCard card(cardWithMessages());
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    const ArchiveView archive = archiveBeside(card);
    Program p(card);
    ASSERT_TRUE(p.started);

    // Loaded twice: two messages, the long one whole.
    ASSERT_TRUE(p.run(resources::kCmdLoadMessages));
    ASSERT_TRUE(p.run(resources::kCmdLoadMessages));
    EXPECT_EQ(archive.count(), 2);
    const auto longOne = archive.thread(u"13800138000");
    ASSERT_EQ(longOne.size(), 1u);
    EXPECT_EQ(longOne[0].text(), u"第一部分 second part the end");
    // Unread at the first list, which marks it read on the card: read at the second.
    EXPECT_EQ(archive.thread(u"10086").at(0).state, kMessageReceivedRead);

    // Sent from the compose dialog with a report requested, then reported.
    p.frame()->messageActions()->setRunner([](browser::CComposeDialog& d) {
        d.recipients()->setText(QStringLiteral("13900139000"));
        d.text()->setPlainText(QStringLiteral("回信 reply"));
        d.report()->setChecked(true);
        d.choose(browser::CComposeDialog::Choice::Send);
        return true;
    });
    ASSERT_TRUE(p.run(resources::kCmdNewMessage));
    ASSERT_EQ(archive.thread(u"+8613900139000").size(), 1u);
    EXPECT_EQ(archive.thread(u"+8613900139000")[0].delivery(), Delivery::Pending);
    ASSERT_TRUE(card.ctl({"sms-report", "+8613900139000"}).ok);
    EXPECT_TRUE(waitFor([&] { return archive.thread(u"13900139000").at(0).delivery() == Delivery::Delivered; }, 15000));

    // Arrivals: delivered directly, and stored with +CMTI.
    ASSERT_TRUE(card.ctl({"sms-deliver", "+8613700137000", "直接", "送达"}).ok);
    ASSERT_TRUE(card.ctl({"sms-new", "me", "+8613600136000", "stored", "and", "announced"}).ok);
    EXPECT_TRUE(waitFor([&] { return archive.thread(u"13700137000").size() == 1; }, 15000));
    EXPECT_TRUE(waitFor([&] { return archive.thread(u"13600136000").size() == 1; }, 15000));
    EXPECT_EQ(archive.thread(u"13600136000").at(0).text(), u"stored and announced");
    EXPECT_EQ(archive.count(), 5);
}

INSTANTIATE_TEST_SUITE_P(Paces, ArchiveInWindow, ::testing::Values(kCardPaces[0], kCardPaces[2]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveSetting, ArchiveOffKeepsNothing) {
    SimulatedCard card(cardWithMessages());
    ASSERT_TRUE(card.started()) << card.error();
    const ArchiveView archive = archiveBeside(card);
    Program p(card, "Archive=0\r\n");
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(resources::kCmdLoadMessages));
    ASSERT_TRUE(card.ctl({"sms-deliver", "+8613700137000", "not", "kept"}).ok);
    ASSERT_TRUE(waitFor([&] { return !p.boxes->shown.empty(); }, 10000));
    EXPECT_FALSE(std::filesystem::exists(archive.path));
}

}  // namespace
