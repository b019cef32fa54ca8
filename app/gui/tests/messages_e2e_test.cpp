// The message folders of the information window against korven-cardsim:
// loading (long messages as one, names from the phonebook, progress), the
// compose dialog and sending, drafts, delivery reports, deleting on the
// card, opening a message from outside, and the window without messages.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "app/gui/tests/TestProgram.h"
#include "browser/CategoryView.h"
#include "browser/ContentView.h"
#include "browser/CoolBar.h"
#include "browser/InfoListView.h"
#include "browser/MessageActions.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "cardsim/families/SmsCardPdu.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/rows/messagesIds.h"
#include "shell/SkinStatusBar.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using namespace korven::resources;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::CardPace;
using korven::cardsim::testkit::kCardPaces;
using korven::cardsim::testkit::SimulatedCard;
using nlohmann::json;

namespace {

// The tests build a card state as JSON, start a simulated card from it and drive the information
// window through its commands. Results are checked on both sides: the cells, boxes and status bar
// of the window, and the message list read back from the card's own state. The card must be
// started before the program, and a compose dialog must be scripted before the command that shows
// it. Delivery reports are injected from the card's side after sending, so the tests wait for the
// cell or box that follows. The constants below are category codes of the folder tree.
constexpr std::uint32_t kInbox = 0x10, kSent = 0x40, kDrafts = 0x80;
constexpr char kCentre[] = "+8613800250500";

json stored(int index, int status, const std::string& from, const std::u16string& text,
            cardsim::sms::DeliverPart part = {}) {
    // The fixed timestamp 261215093000 is what the list later shows as 26-12-15 09:30:00.
    return {{"index", index},
            {"status", status},
            {"pdu", cardsim::sms::deliverPdu(kCentre, from, text, "261215093000", part)}};
}

// The card memory holds a long message from 张伟 listed as parts 3, 1, 2,
// then `singles` short ones; 张伟 is in the card's phonebook.
json cardWithMessages(int singles) {
    // Status 0 shows as unread. Listing the parts as 3, 1, 2 makes a join in list order fail: it
    // would read "card.Hello from the ".
    json messages = json::array();
    const std::u16string parts[] = {u"Hello ", u"from the ", u"card."};
    // The parts share reference 7 and total 3, and differ in their number. The card index equals
    // the part number, so they occupy 1 to 3.
    for (int seq : {3, 1, 2}) messages.push_back(stored(seq, 0, "+8613800138000", parts[seq - 1], {7, 3, seq}));
    // Singles start at index 10, clear of the long message's 1 to 3. Even i is unread and odd i
    // read, so index 11 is read with text "Balance B"; the letters repeat after 26.
    for (int i = 0; i < singles; ++i)
        messages.push_back(stored(10 + i, i % 2, "10086", u"Balance " + std::u16string(1, char16_t(u'A' + i % 26))));
    // The contact's number has no +86 while the message's sender has it, so finding the name
    // depends on matching the two forms. The capacity of 300 leaves room for the largest set used,
    // 3 + 252 = 255.
    return {{"card", {{"mmiText", "ver2,01"}}},
            {"phonebook",
             {{"me",
               {{"capacity", 500},
                {"entries",
                 {{{"index", 1},
                   {"name", "张伟"},
                   {"mobile", "13800138000"},
                   {"office", ""},
                   {"home", ""},
                   {"fax", ""},
                   {"email", ""},
                   {"group", 0}}}}}}}},
            {"sms", {{"storages", {{"ME", {{"capacity", 300}, {"messages", messages}}}}}}}};
}

CardOptions optionsWith(int singles) {
    CardOptions options;
    options.state = cardWithMessages(singles);
    return options;
}

// The message tests at each line timing a card may have.
class MessagesOnCard : public ::testing::TestWithParam<CardPace> {};
// Loading 255 messages takes most of a minute at 9600 baud: the big load
// runs at the faster timings only.
class LargeLoadOnCard : public ::testing::TestWithParam<CardPace> {};

// GoogleTest appends this to the test name, so the pace names must be unique and made of letters,
// digits or underscores.
std::string paceName(const ::testing::TestParamInfo<CardPace>& info) { return info.param.name; }

// AutoLoadSMS=0 leaves loading to the tests, so that an arriving message does not start a download
// in the middle of one.
struct Program : TestProgram {
    Program(SimulatedCard& card, int showMessages)
        : TestProgram(card, "[Setting]\r\nShowMessages=" + std::to_string(showMessages) +
                                "\r\n[AutoTest]\r\nAutoLoadSMS=0\r\n") {
        // The window is opened only if the base program came up, so one check of started covers
        // both. Tests must make that check before they use frame() or list().
        started = started && openInfoWindow();
    }

    void selectRow(int row) {
        // Goes through the selection model, so the row becomes current as well as selected.
        // ClearAndSelect drops earlier rows and the Rows flag widens the single cell to its whole
        // row.
        list().selectionModel()->setCurrentIndex(list().listModel().index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Runs the next compose dialogs with these steps, one per dialog shown.
    void onCompose(std::vector<std::function<bool(browser::CComposeDialog&)>> steps) {
        // Replaces steps left from an earlier script; a test can check composeSteps for emptiness
        // to prove that all its dialogs were shown.
        composeSteps = std::move(steps);
        frame()->messageActions()->setRunner([this](browser::CComposeDialog& d) {
            // A dialog beyond the script gets false, the answer the tests also use to leave a
            // dialog without sending. A refused input that brings the dialog back therefore cannot
            // loop forever.
            if (composeSteps.empty()) return false;
            // The step is copied out and removed before it runs, because erasing it from the
            // vector would destroy the function being called.
            auto step = composeSteps.front();
            composeSteps.erase(composeSteps.begin());
            return step(d);
        });
    }

    std::vector<std::function<bool(browser::CComposeDialog&)>> composeSteps;
};

std::function<bool(browser::CComposeDialog&)> write(QString to, QString text, bool report,
                                                    browser::CComposeDialog::Choice choice) {
    // Captures by value, since the step runs long after the arguments of write() are gone.
    return [=](browser::CComposeDialog& d) {
        d.recipients()->setText(to);
        d.text()->setPlainText(text);
        d.report()->setChecked(report);
        d.choose(choice);
        return true;
    };
}

// Returns a copy of the state at the time of the call; call it again after an action to see the
// change.
json cardMessages(SimulatedCard& card) { return card.state()["sms"]["storages"]["ME"]["messages"]; }

TEST_P(LargeLoadOnCard, LoadsTheFoldersWithLongMessagesAsOneNamesAndProgress) {
    // 252 singles and three parts make 255 stored messages.
    SimulatedCard card(optionsWith(252));
    ASSERT_TRUE(card.started()) << card.error();
    // The pace is set before the program starts, so that connecting runs at that timing too.
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    auto* tree = p.frame()->categoryView();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(p.frame()->document().currentCategory(), 0x1FFFFu) << "still opens on the phonebook";
    QTreeWidgetItem* messages = tree->topLevelItem(1);
    EXPECT_EQ(messages->text(0), QStringLiteral("短消息"));
    ASSERT_EQ(messages->childCount(), 5);
    EXPECT_EQ(messages->child(1)->text(0), QStringLiteral("收件箱"));
    EXPECT_TRUE(p.frame()->document().commands().state(kCmdLoadMessages).enabled);

    // The phonebook comes first, as the sender's name in the inbox is taken from it.
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    auto* bar = p.frame()->skinStatusBar()->progressBar();
    int steps = 0, maximum = 0;
    // The maximum is sampled while the bar moves, because the bar is hidden again once the load is
    // over.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int) {
        ++steps;
        maximum = std::max(maximum, bar->maximum());
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires whenever the event loop runs, so ticks stays 0 if the load
    // blocks the window.
    ticker.start(0);
    ASSERT_TRUE(p.run(kCmdLoadMessages));
    ticker.stop();
    EXPECT_GT(ticks, 0) << "the window handled its events while loading";
    // The bar counts stored parts, not joined messages: 255 and not 253. The step check is looser,
    // so progress need not move once for each part.
    EXPECT_GE(maximum, 255);
    EXPECT_GE(steps, 100);
    EXPECT_FALSE(bar->isVisible());

    ASSERT_TRUE(p.select(kInbox));
    // 252 singles and one joined message make 253 rows.
    ASSERT_EQ(p.list().listModel().rowCount(), 253) << "three parts are one message";
    EXPECT_EQ(p.cell(0, 1), QStringLiteral("张伟 (+8613800138000)"));
    EXPECT_EQ(p.cell(0, 2), QStringLiteral("26-12-15 09:30:00"));
    EXPECT_EQ(p.cell(0, 3), QStringLiteral("Hello from the card."));
    EXPECT_EQ(p.cell(0, 4), QStringLiteral("未读"));
    // 10086 is not in the phonebook, so the bare number stands.
    EXPECT_EQ(p.cell(1, 1), QStringLiteral("10086"));
    EXPECT_EQ(p.frame()->skinStatusBar()->paneText(0), QStringLiteral("短消息|收件箱(253)"));
    p.selectRow(0);
    EXPECT_EQ(p.frame()->contentView()->toPlainText(), QStringLiteral("Hello from the card."));
    EXPECT_FALSE(p.frame()->contentBar()->isHidden()) << "the content bar shows the whole text";
    EXPECT_TRUE(p.frame()->document().commands().state(kCmdToggleContentBar).enabled);
}

TEST_P(MessagesOnCard, ComposeSendsWithOneReferenceKeepsTheSentCopyAndFollowsItsReport) {
    SimulatedCard card(optionsWith(1));
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(kSent));
    // Four at this point: three parts and one single.
    const std::size_t before = cardMessages(card).size();

    // The counter follows the text and its alphabet.
    QString counter, counterWide;
    p.onCompose({[&](browser::CComposeDialog& d) {
        // 200 characters exceed the 160 of a single GSM 7-bit message. Parts with a concatenation
        // header hold 153, so the text splits as 153 + 47. One character outside that alphabet
        // turns the whole text to UCS2.
        d.text()->setPlainText(QString(200, QLatin1Char('a')));
        counter = d.counter()->text();
        d.text()->setPlainText(QStringLiteral("中"));
        counterWide = d.counter()->text();
        return false;
    }});
    ASSERT_TRUE(p.run(kCmdNewMessage));
    EXPECT_EQ(counter, QStringLiteral("200 个字符 · 2 条短信 · GSM 7-bit"));
    EXPECT_EQ(counterWide, QStringLiteral("1 个字符 · 1 条短信 · UCS2"));

    // A number that is none is refused and the dialog comes back.
    p.onCompose({write(QStringLiteral("12\"ab"), QStringLiteral("x"), false, browser::CComposeDialog::Choice::Send),
                 write(QStringLiteral("张伟 <13800138000>"), QString(200, QLatin1Char('a')), true,
                       browser::CComposeDialog::Choice::Send)});
    // Emptied so that the box positions checked below count from here: the refusal first, then one
    // box for each of the two reports.
    p.boxes->shown.clear();
    // One command uses up both steps: the refusal must show the dialog again within the same run.
    ASSERT_TRUE(p.run(kCmdNewMessage));
    ASSERT_FALSE(p.boxes->shown.empty());
    EXPECT_EQ(p.boxes->shown.front().text, QStringLiteral("号码“12\"ab”无效！"));
    EXPECT_TRUE(p.composeSteps.empty());

    // The card took two parts with one concatenation reference (its copies have status 3).
    std::vector<std::string> sent;
    for (const json& m : cardMessages(card))
        if (m["status"] == 3) sent.push_back(m["pdu"]);
    ASSERT_EQ(sent.size(), 2u);
    // The header 05 00 03 carries the reference, the parts and the part's number.
    const auto header = [](const std::string& pdu) { return pdu.substr(pdu.find("050003") + 6, 6); };
    // The first four digits are the reference and the total, which both parts must share; the last
    // two differ.
    EXPECT_EQ(header(sent[0]).substr(0, 4), header(sent[1]).substr(0, 4));
    EXPECT_EQ(header(sent[0]).substr(2) + header(sent[1]).substr(2), "02010202");
    ASSERT_EQ(p.list().listModel().rowCount(), 1);
    // The number is shown as typed, without +86, although the reports below name it with the
    // prefix.
    EXPECT_EQ(p.cell(0, 1), QStringLiteral("张伟 (13800138000)"));
    EXPECT_EQ(p.cell(0, 3), QString(200, QLatin1Char('a')));
    EXPECT_EQ(p.cell(0, 4), QStringLiteral("等待状态报告"));

    // One report per part: the message is delivered once both parts are.
    const int lastReference = card.state()["sms"].value("nextReference", 0) - 1;
    ASSERT_TRUE(card.ctl({"sms-report", "+8613800138000", "0", "-", std::to_string((lastReference + 255) % 256)}).ok);
    ASSERT_TRUE(card.ctl({"sms-report", "+8613800138000", "0"}).ok);
    ASSERT_TRUE(waitFor([&] { return p.cell(0, 4) == QStringLiteral("已送达"); }));

    // A draft stays on the computer.
    p.onCompose(
        {write(QStringLiteral("10086"), QStringLiteral("later"), false, browser::CComposeDialog::Choice::SaveDraft)});
    ASSERT_TRUE(p.run(kCmdNewMessage));
    ASSERT_TRUE(p.select(kDrafts));
    ASSERT_EQ(p.list().listModel().rowCount(), 1);
    EXPECT_EQ(p.cell(0, 4), QStringLiteral("草稿"));
    // The two sent parts make 4 + 2 = 6; the draft must not add a seventh.
    EXPECT_EQ(cardMessages(card).size(), before + 2) << "nothing sent";
    ASSERT_EQ(p.boxes->shown.size(), 3u) << "the refused number and the reports' own boxes";
    EXPECT_EQ(p.boxes->shown[1].text, QStringLiteral("已发送至：+8613800138000"));
    EXPECT_EQ(p.boxes->shown[2].text, QStringLiteral("已发送至：+8613800138000"));
    EXPECT_TRUE(p.frame()->document().isModified());
}

// The row of the sent folder whose text is this.
int rowWithText(Program& p, const QString& text) {
    // Column 3 holds the text. The first match wins, and -1 means there is none.
    const auto texts = p.column(3);
    const auto at = std::find(texts.begin(), texts.end(), text);
    return at == texts.end() ? -1 : int(at - texts.begin());
}

TEST_P(MessagesOnCard, ReportsLandOnTheMessageAndPartTheyNameInAnyOrder) {
    SimulatedCard card(optionsWith(0));
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.select(kSent));
    // Read before sending: the short message takes this reference, and the long one's two parts
    // take the next two.
    const int firstReference = card.state()["sms"].value("nextReference", 0);
    const QString longText(200, QLatin1Char('b'));
    p.onCompose(
        {write(QStringLiteral("13800138000"), QStringLiteral("first"), true, browser::CComposeDialog::Choice::Send),
         write(QStringLiteral("13800138000"), longText, true, browser::CComposeDialog::Choice::Send)});
    ASSERT_TRUE(p.run(kCmdNewMessage));
    ASSERT_TRUE(p.run(kCmdNewMessage));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    // Rows are looked up by text, so the test does not depend on the order of the folder.
    const int first = rowWithText(p, QStringLiteral("first")), second = rowWithText(p, longText);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const auto report = [&](int reference, const char* status) {
        // The reference is a single octet, so it wraps: 255 + 1 is reported as 0.
        return card.ctl({"sms-report", "+8613800138000", status, "-", std::to_string(reference % 256)}).ok;
    };
    // The second message's parts first, the last part failed; then the first message.
    ASSERT_TRUE(report(firstReference + 1, "0"));
    // The first report changes no cell, so its box is the only sign that it has been handled.
    ASSERT_TRUE(waitFor([&] { return p.boxes->shown.size() >= 1; }));
    EXPECT_EQ(p.cell(second, 4), QStringLiteral("等待状态报告")) << "one part still waits";
    EXPECT_EQ(p.cell(first, 4), QStringLiteral("等待状态报告"));
    ASSERT_TRUE(report(firstReference + 2, "65"));
    // One failed part fails the whole message, even though the other part was delivered.
    ASSERT_TRUE(waitFor([&] { return p.cell(second, 4) == QStringLiteral("送达失败"); }));
    EXPECT_EQ(p.cell(first, 4), QStringLiteral("等待状态报告"));
    ASSERT_TRUE(report(firstReference, "0"));
    ASSERT_TRUE(waitFor([&] { return p.cell(first, 4) == QStringLiteral("已送达"); }));
    // The last report must leave the settled result of the other message alone.
    EXPECT_EQ(p.cell(second, 4), QStringLiteral("送达失败"));
}

TEST_P(MessagesOnCard, SentMessageShowsOnceAfterALoadAndCardOnlyCopiesStay) {
    json state = cardWithMessages(0);
    // Sent from elsewhere: only the card has it (你好 to 10086).
    const std::string submit = "0011000581" + std::string("0180F60008A7044F60597D");
    // Status 3 is what the card's own sent copies have, and index 20 is clear of the long
    // message's parts.
    state["sms"]["storages"]["ME"]["messages"].push_back({{"index", 20}, {"status", 3}, {"pdu", submit}});
    CardOptions options;
    options.state = state;
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    p.onCompose(
        {write(QStringLiteral("13800138000"), QStringLiteral("see you"), true, browser::CComposeDialog::Choice::Send)});
    ASSERT_TRUE(p.run(kCmdNewMessage));
    // The card kept its own copy of the message just sent, so this load meets it a second time and
    // has to match it to the one in the window.
    ASSERT_TRUE(p.run(kCmdLoadMessages));
    ASSERT_TRUE(p.select(kSent));
    std::vector<QString> texts = p.column(3);
    // Sorted because the order of the folder is not under test; the Latin text comes before the
    // Chinese one.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("see you"), QStringLiteral("你好")}));
    // The row shown is the one that follows the report.
    EXPECT_EQ(p.cell(rowWithText(p, QStringLiteral("see you")), 4), QStringLiteral("等待状态报告"));
    ASSERT_TRUE(card.ctl({"sms-report", "+8613800138000"}).ok);
    ASSERT_TRUE(
        waitFor([&] { return p.cell(rowWithText(p, QStringLiteral("see you")), 4) == QStringLiteral("已送达"); }));
    // Loading again shows it once all the same.
    ASSERT_TRUE(p.run(kCmdLoadMessages));
    ASSERT_TRUE(p.select(kSent));
    EXPECT_EQ(p.list().listModel().rowCount(), 2);
}

TEST_P(MessagesOnCard, ReplyForwardAndDeleteOnTheCard) {
    SimulatedCard card(optionsWith(4));
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadMessages));
    ASSERT_TRUE(p.select(kInbox));
    ASSERT_EQ(p.list().listModel().rowCount(), 5);

    p.selectRow(0);
    QString replyTo, forwardText;
    // Both steps only note what the dialog was filled with and return false, so nothing is sent
    // and the selected row stays for the delete that follows.
    p.onCompose({[&](browser::CComposeDialog& d) {
                     replyTo = d.recipients()->text();
                     return false;
                 },
                 [&](browser::CComposeDialog& d) {
                     forwardText = d.text()->toPlainText();
                     return false;
                 }});
    ASSERT_TRUE(p.run(kCmdReplyMessage));
    ASSERT_TRUE(p.run(kCmdForwardMessage));
    // The reply goes to the sender's number as received, prefix included.
    EXPECT_EQ(replyTo, QStringLiteral("+8613800138000"));
    EXPECT_EQ(forwardText, QStringLiteral("Hello from the card."));

    // The long message: all three parts leave the card.
    ASSERT_TRUE(p.run(kCmdDelete));
    ASSERT_EQ(p.list().listModel().rowCount(), 4);
    // Reads the card anew on every call, so it can be used after each delete.
    auto indices = [&] {
        std::vector<int> out;
        for (const json& m : cardMessages(card)) out.push_back(m["index"]);
        return out;
    };
    EXPECT_EQ(indices(), (std::vector<int>{10, 11, 12, 13}));
    // 11 and 13 were listed read; 10 and 12 stay.
    ASSERT_TRUE(p.run(kCmdDeleteReadMessages));
    EXPECT_EQ(p.list().listModel().rowCount(), 2);
    EXPECT_EQ(indices(), (std::vector<int>{10, 12}));
}

TEST_P(MessagesOnCard, OpenMessageSelectsItInTheInbox) {
    SimulatedCard card(optionsWith(3));
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    // Index 11 is the second single, "Balance B". The inbox lists the joined message in row 0 and
    // index 10 in row 1, so it is found in row 2.
    ASSERT_TRUE(p.host().openMessage(kStoragePhoneMemory, 11)) << "loads the card's messages first";
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.frame()->document().currentCategory(), kInbox);
    ASSERT_EQ(p.list().selectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(p.frame()->contentView()->toPlainText(), QStringLiteral("Balance B"));
    // A message the card does not hold: the messages are read again, no row is chosen.
    p.list().clearSelection();
    p.host().openMessage(kStoragePhoneMemory, 99);
    ASSERT_TRUE(p.settle());
    EXPECT_TRUE(p.list().selectedRows().empty());
}

TEST(MessagesSetting, WithoutTheSettingTheWindowIsAsBefore) {
    SimulatedCard card(optionsWith(1));
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(p.started);
    ASSERT_EQ(p.frame()->categoryView()->topLevelItemCount(), 1);
    // Without the setting there is no message actions object, so onCompose() must not be used
    // here.
    EXPECT_EQ(p.frame()->messageActions(), nullptr);
    for (QAction* a : p.frame()->menuBar()->actions()) EXPECT_NE(a->text(), QStringLiteral("短消息(&S)"));
    // The card does hold index 10, so the refusal comes from the setting and not from a missing
    // message.
    EXPECT_FALSE(p.host().openMessage(kStoragePhoneMemory, 10));
}

INSTANTIATE_TEST_SUITE_P(Paces, MessagesOnCard, ::testing::ValuesIn(kCardPaces), paceName);
// Picks the faster timings by position, so reordering kCardPaces changes what the large load runs
// at.
INSTANTIATE_TEST_SUITE_P(Paces, LargeLoadOnCard, ::testing::Values(kCardPaces[2], kCardPaces[3]), paceName);

}  // namespace
