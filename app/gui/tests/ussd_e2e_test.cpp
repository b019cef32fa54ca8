// The service menu's USSD dialog against korven-cardsim: a single answer, a
// menu answered through the dialog, a UCS2 answer, the network's time-out,
// the card going away in a session, and a menu whose lines read like the
// card's own results.
#include <gtest/gtest.h>

#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/UssdDialog.h"
#include "app/gui/tests/TestProgram.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "resources/StringTable.h"
#include "resources/rows/ussdIds.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::CardPace;
using korven::cardsim::testkit::SimulatedCard;

namespace {

// Expected statuses are looked up by id, so the tests don't depend on the wording in the string
// table.
QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// The card's codes: its built-in four, and a menu whose lines would be
// results of their own outside the quotes.
CardOptions ussdCard() {
    CardOptions options;
    options.baud = 115200;  // the answer arrives in pieces, as on a line
    // Codes without a "menu" end in kUssdAnswered at once; *200# and *300# carry one and stop at
    // kUssdReplyWanted until a listed reply comes, such as "2" for the bonus text.
    options.state = {{"ussd",
                      {{"delayMs", 100},
                       {"codes",
                        {{"*100#", {{"text", "Your balance is 12.50 CNY."}}},
                         {"*101#", {{"text", "余额 12.50 元"}, {"form", "ucs2"}}},
                         {"*200#",
                          {{"text", "1 Balance\n2 Bonus"},
                           {"menu",
                            {{"1", {{"text", "Your balance is 12.50 CNY."}}},
                             {"2", {{"text", "Bonus: 100 MB"}, {"form", "packed"}}}}}}},
                         {"*300#",
                          {{"text", "Tones\r\n1 RING tones\r\n+CLIP: \r\nOK\r\nERROR"},
                           {"menu", {{"1", {{"text", "RING tones on"}}}}}}}}}}}};
    return options;
}

struct UssdProgram : TestProgram {
    explicit UssdProgram(SimulatedCard& card) : TestProgram(card, "[AutoTest]\r\nAutoLoadSMS=0\r\n") {
        // The order matters: the menu command runs only after the program has started and the card
        // is connected, and started ends up true only if all three steps worked. Tests assert it
        // before they touch the dialog.
        started =
            started && waitFor([&] { return connected(); }) && program->commands().execute(resources::kUssdMenuItem);
    }

    // Dereferences the pointer unchecked, so it may be called only after started has been found
    // true.
    CUssdDialog& dialog() { return *program->ussdDialog(); }
    // Finds the button by its object name and gives null if no child has that name.
    QPushButton* button(const char* name) { return dialog().findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString answer() { return dialog().answerView()->toPlainText(); }
    QString status() { return dialog().statusLabel()->text(); }
    // Types into the field and presses its button; true once the session
    // has left waiting with the status it gives.
    bool enter(QLineEdit* field, const char* buttonName, const QString& value, unsigned outcome) {
        // The click runs the dialog's handler before it returns, and the deadline test below reads
        // kUssdWaiting straight after one. So a status left by the request before can't satisfy
        // the wait, even where two in a row expect kUssdAnswered, as the menu reply and *101# do.
        // Clicking a disabled button does nothing.
        field->setText(value);
        button(buttonName)->click();
        return waitFor([&] { return status() == text(outcome); });
    }
    bool request(const QString& code, unsigned outcome) { return enter(dialog().codeField(), "send", code, outcome); }
};

// Runs the same dialogue once for each entry of kCardPaces.
class UssdDialogPaced : public ::testing::TestWithParam<CardPace> {};

TEST_P(UssdDialogPaced, AnswersMenuAndUcs2) {
    SimulatedCard card(ussdCard());
    ASSERT_TRUE(card.started()) << card.error();
    // The pace is set before the program connects, so the connection itself already runs at it.
    ASSERT_TRUE(cardsim::testkit::pace(card, GetParam())) << card.error();
    UssdProgram p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.dialog().isVisible());
    EXPECT_FALSE(p.dialog().replyField()->isVisible()) << "no reply before the network asks";

    ASSERT_TRUE(p.request(QStringLiteral("*100#"), resources::kUssdAnswered)) << p.status().toStdString();
    EXPECT_EQ(p.answer(), QStringLiteral("Your balance is 12.50 CNY."));
    EXPECT_FALSE(p.button("endSession")->isEnabled()) << "the session is over";

    // A two-step menu: the reply goes through the dialog.
    ASSERT_TRUE(p.request(QStringLiteral("*200#"), resources::kUssdReplyWanted));
    EXPECT_EQ(p.answer(), QStringLiteral("1 Balance\n2 Bonus"));
    EXPECT_TRUE(p.dialog().replyField()->isVisible());
    EXPECT_FALSE(p.button("send")->isEnabled()) << "the menu is answered or ended first";
    ASSERT_TRUE(p.enter(p.dialog().replyField(), "replyButton", QStringLiteral("2"), resources::kUssdAnswered));
    EXPECT_EQ(p.answer(), QStringLiteral("Bonus: 100 MB"));
    EXPECT_FALSE(p.dialog().replyField()->isVisible());
    // Asks the card and not the dialog, so a session left open on the card's side would show here.
    EXPECT_EQ(card.ctl({"ussd-session"}).reply, "none");

    ASSERT_TRUE(p.request(QStringLiteral("*101#"), resources::kUssdAnswered));
    EXPECT_EQ(p.answer(), QStringLiteral("余额 12.50 元"));

    // A code that is none never reaches the card.
    p.dialog().codeField()->setText(QStringLiteral("*100#\";AT+CFUN=0"));
    p.button("send")->click();
    // Read without waiting, because the code is refused within the click. The quote in it would
    // close the quoted code of the command and leave the rest to be read as a command of its own.
    // The last answer stays on show.
    EXPECT_EQ(p.status(), text(resources::kUssdNotACode));
    EXPECT_EQ(p.answer(), QStringLiteral("余额 12.50 元"));
}

// The lambda names each run after its pace; GoogleTest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, UssdDialogPaced, ::testing::ValuesIn(cardsim::testkit::kCardPaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UssdDialogOnCard, NetworkTimeOutAndEndingAMenu) {
    SimulatedCard card(ussdCard());
    ASSERT_TRUE(card.started()) << card.error();
    // Set for *100# alone, before the program starts, so *200# further down still brings up its
    // menu.
    ASSERT_TRUE(card.ctl({"ussd-result", "*100#", "timeout"}).ok);
    UssdProgram p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.request(QStringLiteral("*100#"), resources::kUssdNetworkTimeout)) << p.status().toStdString();
    EXPECT_TRUE(p.answer().isEmpty()) << "no answer text to mistake for one";
    EXPECT_TRUE(p.button("send")->isEnabled()) << "a new request may go";

    ASSERT_TRUE(p.request(QStringLiteral("*200#"), resources::kUssdReplyWanted));
    // Status and card are both read right after the click, so the cancel has to be complete when
    // the click returns.
    p.button("endSession")->click();
    EXPECT_EQ(p.status(), text(resources::kUssdCancelled));
    EXPECT_EQ(card.ctl({"ussd-session"}).reply, "none");
    EXPECT_FALSE(p.dialog().replyField()->isVisible());
}

TEST(UssdDialogOnCard, ClosingTheDialogEndsAnOpenMenu) {
    SimulatedCard card(ussdCard());
    ASSERT_TRUE(card.started()) << card.error();
    UssdProgram p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.request(QStringLiteral("*200#"), resources::kUssdReplyWanted));
    // Shows that a session is open first; without this, the "none" after Escape would prove
    // nothing.
    ASSERT_NE(card.ctl({"ussd-session"}).reply, "none");
    // Escape is one way out of the dialog and close() at the end of this test is another, so both
    // are covered.
    QTest::keyClick(&p.dialog(), Qt::Key_Escape);
    EXPECT_FALSE(p.dialog().isVisible());
    EXPECT_EQ(card.ctl({"ussd-session"}).reply, "none") << "AT+CUSD=2 went to the card";

    // Opened again, the next code is a new request, not a menu answer.
    ASSERT_TRUE(p.program->commands().execute(resources::kUssdMenuItem));
    ASSERT_TRUE(p.request(QStringLiteral("*100#"), resources::kUssdAnswered)) << p.status().toStdString();
    EXPECT_EQ(p.answer(), QStringLiteral("Your balance is 12.50 CNY."));

    // With the card's session over, closing sends nothing more.
    p.dialog().close();
    // A cancel would have changed the status to kUssdCancelled, as ending a menu does, so the
    // unchanged text shows that none was made.
    EXPECT_EQ(p.status(), text(resources::kUssdAnswered));
}

TEST(UssdDialogOnCard, NetworkThatNeverAnswersIsCancelledAtTheDeadline) {
    SimulatedCard card(ussdCard());
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(card.ctl({"ussd-result", "*100#", "silent"}).ok);
    UssdProgram p(card);
    ASSERT_TRUE(p.started);
    // A second dialog on the program's own port, with a deadline of 600 ms so that the test
    // needn't wait out the usual one. Declared after the program, it is destroyed before the port
    // it uses.
    CUssdDialog dialog(p.program->core().mainPort(), nullptr, std::chrono::milliseconds(600));
    dialog.codeField()->setText(QStringLiteral("*100#"));
    dialog.findChild<QPushButton*>(QStringLiteral("send"))->click();
    EXPECT_EQ(dialog.statusLabel()->text(), text(resources::kUssdWaiting));
    // "pending" shows that the request reached the card, so the "none" after the deadline means it
    // was ended and not that it never began.
    EXPECT_EQ(card.ctl({"ussd-session"}).reply, "pending");
    ASSERT_TRUE(waitFor([&] { return dialog.statusLabel()->text() == text(resources::kUssdNoAnswer); }))
        << dialog.statusLabel()->text().toStdString();
    EXPECT_EQ(card.ctl({"ussd-session"}).reply, "none") << "the card's request was ended";
    EXPECT_TRUE(dialog.codeField()->isEnabled());
}

TEST(UssdDialogOnCard, CardGoingAwayInASessionIsShown) {
    SimulatedCard card(ussdCard());
    ASSERT_TRUE(card.started()) << card.error();
    UssdProgram p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.request(QStringLiteral("*200#"), resources::kUssdReplyWanted));
    ASSERT_TRUE(card.unplug());
    // The reply has to wait until the program has noticed the loss; sent earlier, it could meet a
    // port that still counts as connected.
    ASSERT_TRUE(waitFor([&] { return !p.connected(); }));
    EXPECT_TRUE(p.enter(p.dialog().replyField(), "replyButton", QStringLiteral("1"), resources::kUssdCardGone))
        << p.status().toStdString();
    EXPECT_FALSE(p.dialog().replyField()->isVisible());
    // With the card gone there is no session left to end, so the dialog drops both the reply field
    // and the button.
    EXPECT_FALSE(p.button("endSession")->isEnabled());
}

// The menu's lines "1 RING tones", "+CLIP:", "OK" and "ERROR" are the
// network's text: no ringing starts, and the answer shows them all.
TEST(UssdDialogOnCard, MenuLinesThatReadLikeResultsStartNothing) {
    SimulatedCard card(ussdCard());
    ASSERT_TRUE(card.started()) << card.error();
    UssdProgram p(card);
    ASSERT_TRUE(p.started);
    // Reaching kUssdReplyWanted already shows that the "OK" and "ERROR" lines didn't end the
    // command early.
    ASSERT_TRUE(p.request(QStringLiteral("*300#"), resources::kUssdReplyWanted)) << p.status().toStdString();
    // A run of line ends counts as one break, so "\r\n" and "\n" give the same list. The space
    // after "+CLIP:" is kept and compared.
    const QStringList lines = p.answer().split(QRegularExpression(QStringLiteral("[\r\n]+")));
    EXPECT_EQ(lines, (QStringList{"Tones", "1 RING tones", "+CLIP: ", "OK", "ERROR"})) << p.answer().toStdString();
    ASSERT_TRUE(p.enter(p.dialog().replyField(), "replyButton", QStringLiteral("1"), resources::kUssdAnswered));
    EXPECT_EQ(p.answer(), QStringLiteral("RING tones on"));
    // Checked only after a whole reply has gone out and been answered, so a ring wrongly started
    // by the menu has had time to show.
    EXPECT_FALSE(p.program->dispatcher()->ringing().isRinging());
    // A real call still rings.
    ASSERT_TRUE(card.urc("RING"));
    // The counterpart to the check above: it proves that isRinging() does turn true in this setup,
    // so the earlier false has meaning.
    EXPECT_TRUE(waitFor([&] { return p.program->dispatcher()->ringing().isRinging(); }));
}

}  // namespace
