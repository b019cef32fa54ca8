// The information window driven as a person drives it, against
// korven-cardsim at every line pace: rows chosen with the mouse, context
// menus opened by a right click and their items clicked, rows dragged with
// the button held, the program's real message boxes answered with keys.
// Nothing here calls a command's function or sends a made-up drop.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/gui/tests/CardStates.h"
#include "app/gui/tests/TestProgram.h"
#include "browser/SkinMenu.h"
#include "browser/SMSFrame.h"
#include "cardhost/testkit/CardPace.h"
#include "cardsim/families/SmsCardPdu.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "shell/SkinStatusBar.h"
#include "store/InfoStore.h"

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

json entry(int index, const char* name, const char* mobile) {
    return {{"index", index}, {"name", name}, {"mobile", mobile}, {"office", ""},
            {"home", ""},     {"fax", ""},    {"email", ""},      {"group", 0}};
}

CardOptions cardOptions() {
    CardOptions options;
    options.state = {
        {"card", {{"mmiText", "ver2,05"}}},
        {"phonebook",
         {{"me", {{"entries", {entry(1, "张伟", "13800138000"), entry(2, "Anna", "+7916")}}}},
          {"sim1", {{"entries", {entry(1, "Li", "139"), entry(2, "Wu", "137")}}}}}},
        {"memos", {{"entries", {dailyMemo(1, 0, "A"), dailyMemo(2, 10, "B")}}}},
        {"sms",
         {{"storages",
           {{"ME",
             {{"capacity", 50},
              {"messages",
               {{{"index", 1},
                 {"status", 1},
                 {"pdu", cardsim::sms::deliverPdu("+8613800250500", "10086", u"Balance A", "261215093000")}},
                {{"index", 2},
                 {"status", 1},
                 {"pdu", cardsim::sms::deliverPdu("+8613800250500", "10086", u"Balance B", "261215093000")}}}}}}}}}}};
    return options;
}

// The program's open message box, once one is up.
QMessageBox* openBox(int ms = 20000) {
    QMessageBox* box = nullptr;
    waitFor(
        [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        },
        ms);
    return box;
}

int visibleBoxes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
    return n;
}

// Answers the open box with a key: Return takes its default (OK, Yes).
QString answerBox(Qt::Key key = Qt::Key_Return) {
    QMessageBox* box = openBox();
    if (!box) return QStringLiteral("<no box>");
    QString text = box->text();
    QTest::keyClick(box, key);
    waitFor([&] { return QApplication::activeModalWidget() != box; });
    return text;
}

struct Program : TestProgram {
    // autoLoad: a new message's arrival line loads the card's messages.
    explicit Program(SimulatedCard& card, bool autoLoad = false,
                     std::unique_ptr<browser::FileDialogs> dialogs = nullptr)
        : TestProgram(card,
                      std::string("[Setting]\r\nCalendarEnable=1\r\nShowMessages=1\r\n[AutoTest]\r\nAutoLoadSMS=") +
                          (autoLoad ? "1" : "0") + "\r\n",
                      {std::move(dialogs), nullptr, makeQtMessageBoxService()}) {
        started = started && openInfoWindow();
        if (started) {
            // A real window at a place on the (offscreen) screen, so that
            // mouse positions mean what they mean to a person.
            frame()->move(0, 0);
            frame()->resize(900, 500);
            frame()->show();
            started = QTest::qWaitForWindowExposed(frame());
        }
    }

    store::CInfoStore& store() { return frame()->document().store(); }
    bool cardConnected() { return program->core().device().connected != 0; }

    // A node of the tree clicked with the left button.
    bool clickNode(std::uint32_t code) {
        QTreeWidgetItem* node = tree().itemOfCode(code);
        if (!node) return false;
        tree().scrollToItem(node);
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(node).center());
        return settle() && frame()->document().currentCategory() == code;
    }
    QPoint rowCentre(int row) { return list().visualRect(list().listModel().index(row, 1)).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }

    // A right click on a row as the window system delivers it, so that the
    // window itself turns it into the context menu; the menu that opens.
    QMenu* rightClickRow(int row) {
        QWindow* window = frame()->windowHandle();
        const QPoint at = list().viewport()->mapTo(frame(), rowCentre(row));
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 3000);
        return menu;
    }

    // Clicks the item of command in menu, opening the submenu that holds it
    // with a click of its own first.
    bool clickMenuItem(QMenu* menu, unsigned command) {
        for (QAction* a : menu->actions()) {
            if (QMenu* sub = a->menu()) {
                const auto inSub = sub->actions();
                if (std::none_of(inSub.begin(), inSub.end(), [&](QAction* x) { return x->data().toUInt() == command; }))
                    continue;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                if (!waitFor([&] { return sub->isVisible(); }, 3000)) return false;
                return clickMenuItem(sub, command);
            }
            if (a->data().toUInt() != command) continue;
            if (!a->isEnabled()) return false;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return true;
        }
        return false;
    }

    // Presses on a row and moves with the button held: the list starts its
    // drag. The offscreen platform has no drag of its own, so what a window
    // system does next (the drag entering the tree, moving over the node,
    // the drop) is delivered by the runner the list hands its drag to.
    bool dragRowOnto(int row, std::uint32_t code) {
        QTreeWidgetItem* node = tree().itemOfCode(code);
        if (!node) return false;
        bool started = false;
        const QPoint over = tree().visualItemRect(node).center();
        list().setDragRunner([&](QDrag& drag) {
            started = true;
            QDragEnterEvent enter(over, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree().viewport(), &enter);
            QDragMoveEvent move(over, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree().viewport(), &move);
            QDropEvent drop(over, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree().viewport(), &drop);
        });
        QWindow* window = frame()->windowHandle();
        const QPoint from = list().viewport()->mapTo(frame(), rowCentre(row));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        const int step = QApplication::startDragDistance() + 2;
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(window, from + QPoint(step * i, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(step * 4, 0));
        list().setDragRunner({});
        return started && settle();
    }

    // The frame's menu bar: the pop-up that holds command, opened with a click.
    QMenu* openMenuBarMenuWith(unsigned command) {
        QMenuBar* bar = frame()->menuBar();
        for (QAction* top : bar->actions()) {
            QMenu* popup = top->menu();
            if (!popup) continue;
            const auto items = popup->actions();
            if (std::none_of(items.begin(), items.end(), [&](QAction* a) { return a->data().toUInt() == command; }))
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            if (waitFor([&] { return popup->isVisible(); }, 3000)) return popup;
        }
        return nullptr;
    }
    // The tool bar's button of command, clicked.
    bool clickToolButton(unsigned command) {
        for (QToolButton* b : frame()->findChildren<QToolButton*>()) {
            if (!b->defaultAction() || b->defaultAction()->data().toUInt() != command || !b->isVisible()) continue;
            if (!b->isEnabled()) return false;
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
        return false;
    }

    int cardEntryCount(SimulatedCard& card, const char* storage) {
        return int(card.state()["phonebook"][storage]["entries"].size());
    }
};

class RealInput : public ::testing::TestWithParam<CardPace> {
protected:
    RealInput() : card(cardOptions()) {}
    void SetUp() override {
        ASSERT_TRUE(card.started()) << card.error();
        ASSERT_TRUE(pace(card, GetParam())) << card.error();
    }
    SimulatedCard card;
};

// The context menu's copy to another storage: the menu deleted itself while
// the copy ran inside it.
TEST_P(RealInput, ContextMenuCopyToTheComputerCopiesAndTheWindowLivesOn) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    EXPECT_EQ(answerBox(), QStringLiteral("下载完成！\n"));
    ASSERT_TRUE(p.clickNode(0x10002));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    p.clickRow(0);
    QMenu* menu = p.rightClickRow(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(p.clickMenuItem(menu, kCmdCopyToComputer));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.store().entryCount(kStorageComputer), 1);
    EXPECT_TRUE(p.frame()->isEnabled());
    // The window still answers: the computer's node shows the copy.
    ASSERT_TRUE(p.clickNode(0x10001));
    EXPECT_EQ(p.list().listModel().rowCount(), 1);
}

// Delete from the context menu, confirmed with a key: the card's entry and
// the row go, and the window lives on.
TEST_P(RealInput, ContextMenuDeleteAnsweredYesDeletesOnTheCardAndInTheList) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    answerBox();
    ASSERT_TRUE(p.clickNode(0x10004));  // SIM1
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    p.clickRow(1);
    QMenu* menu = p.rightClickRow(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(p.clickMenuItem(menu, kCmdDelete));
    EXPECT_EQ(answerBox(Qt::Key_Return), QString::fromStdU16String(resources::string(kStrConfirmDelete)));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.list().listModel().rowCount(), 1);
    EXPECT_EQ(p.cardEntryCount(card, "sim1"), 1);
    EXPECT_EQ(p.store().entryCount(kStorageSim1), 1);

    // No keeps everything.
    p.clickRow(0);
    menu = p.rightClickRow(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(p.clickMenuItem(menu, kCmdDelete));
    answerBox(Qt::Key_Escape);
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.cardEntryCount(card, "sim1"), 1);
    EXPECT_EQ(p.list().listModel().rowCount(), 1);
}

// Memo synchronisation from the context menu, its box answered with a key.
TEST_P(RealInput, ContextMenuMemoSyncSaysSoAndTheWindowLivesOn) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.clickNode(0x20002));
    ASSERT_TRUE(p.run(kCmdLoadMemos));
    answerBox();
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    QMenu* menu = p.rightClickRow(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(p.clickMenuItem(menu, kCmdSyncMemos));
    EXPECT_EQ(answerBox(), QStringLiteral("日程同步成功！"));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.store().memoCount(kStorageComputer), 2);
    ASSERT_TRUE(p.clickNode(0x20001));
    EXPECT_EQ(p.list().listModel().rowCount(), 2);
}

// Rows pressed and dragged with the mouse onto the computer's node are
// copied there (the list never started a drag: its rows said they could not
// be dragged, and the mouse drew a selection rectangle instead).
TEST_P(RealInput, RowsDraggedWithTheMouseOntoTheComputerAreCopied) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    answerBox();
    ASSERT_TRUE(p.clickNode(0x10002));
    p.clickRow(0);
    p.clickRow(1, Qt::ControlModifier);
    ASSERT_EQ(p.list().selectedRows().size(), 2u);
    ASSERT_TRUE(p.dragRowOnto(1, 0x10001));
    EXPECT_EQ(p.store().entryCount(kStorageComputer), 2);
}

// Two messages delivered straight to the window: one box at a time, the
// second once the first is closed.
TEST_P(RealInput, DeliveredMessagesShowOneBoxAtATime) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(card.ctl({"sms-deliver", "+8613900000001", "first"}).ok);
    ASSERT_TRUE(card.ctl({"sms-deliver", "+8613900000002", "second"}).ok);
    ASSERT_NE(openBox(), nullptr);
    QTest::qWait(300);  // time for the second to arrive and, wrongly, open
    EXPECT_EQ(visibleBoxes(), 1);
    EXPECT_TRUE(answerBox().endsWith(QStringLiteral(": first")));
    ASSERT_NE(openBox(), nullptr);
    EXPECT_EQ(visibleBoxes(), 1);
    EXPECT_TRUE(answerBox().endsWith(QStringLiteral(": second")));
    QTest::qWait(200);
    EXPECT_EQ(visibleBoxes(), 0);
}

// A message of three parts, each announced by its own arrival line, is read
// by one download with one summary.
TEST_P(RealInput, ALongMessageBringsOneDownloadAndOneSummary) {
    Program p(card, true);
    ASSERT_TRUE(p.started);
    const std::string text =
        "A long message that needs three parts to be stored on the card, one after another, each announced on its "
        "own line by the card as it arrives, and read together.";
    ASSERT_TRUE(card.ctl({"sms-long", "ME", "+8613900000003", "3", text}).ok);
    int summaries = 0;
    while (QMessageBox* box = openBox(summaries == 0 ? 30000 : 2500)) {
        if (box->text().startsWith(QStringLiteral("下载完成"))) ++summaries;
        QTest::keyClick(box, Qt::Key_Return);
        waitFor([&] { return QApplication::activeModalWidget() != box; });
    }
    EXPECT_EQ(summaries, 1);
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.store().messageCount(kStoragePhoneMemory), 2 + 3);  // the card's two, and the three parts
}

// File choosers the user cancels.
class CancelledDialogs final : public browser::FileDialogs {
public:
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

// Answers with Return every box the program opens while it lives, also a
// box that runs a loop of its own; keeps their texts.
class BoxAnswerer {
public:
    BoxAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == last_) return;
            last_ = box;
            texts << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer_.start(20);
    }
    QStringList texts;

private:
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

// The card pulled out while SIM1 is read, the load started by its tool
// button: the card memory read before stays whole, SIM1 keeps what the
// window had of it, one box names what failed, and nothing says finished.
TEST_P(RealInput, UnplugDuringAPhonebookLoadKeepsWhatWasReadAndSaysOnceWhatFailed) {
    // The program asks to close the window when the card goes; the user
    // keeps it (saving first, then cancelling the save).
    Program p(card, false, std::make_unique<CancelledDialogs>());
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.clickToolButton(kCmdLoadPhonebook));
    EXPECT_EQ(answerBox(), QStringLiteral("下载完成！\n"));
    ASSERT_TRUE(p.settle());
    ASSERT_EQ(p.store().entryCount(kStoragePhoneMemory), 2);
    ASSERT_EQ(p.store().entryCount(kStorageSim1), 2);

    // Every read is slow now; the card goes as SIM1's begins.
    ASSERT_TRUE(card.ctl({"delay", "400", "AT+CPBR"}).ok);
    const QString readingSim1 = QStringLiteral("正在下载SIM卡1中的电话簿...");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (p.frame()->skinStatusBar()->paneText(0) != readingSim1) return;
        watch.stop();
        card.unplug();
    });
    watch.start(5);
    BoxAnswerer answerer;
    ASSERT_TRUE(p.clickToolButton(kCmdLoadPhonebook));
    ASSERT_TRUE(p.settle());
    QTest::qWait(500);  // time for a second box, wrongly
    QStringList boxes = answerer.texts;
    boxes.removeAll(QString::fromStdU16String(resources::string(kStrSavePrompt)));
    ASSERT_FALSE(watch.isActive()) << "SIM1 was never read";
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("SIM卡1"))) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("下载完成"))) << boxes[0].toStdString();
    EXPECT_NE(p.frame()->skinStatusBar()->paneText(0), QStringLiteral("电话本下载完成"));
    EXPECT_EQ(p.store().entryCount(kStoragePhoneMemory), 2);
    EXPECT_EQ(p.store().entryCount(kStorageSim1), 2);
    EXPECT_TRUE(p.frame()->isEnabled());
}

// The card pulled out while a copy to it waits for the answer to a write
// the card has made: once the card is back the window reads it again and
// shows what the card holds (it showed one entry fewer).
TEST_P(RealInput, UnplugDuringAWriteLeavesTheWindowAndTheCardAgreeingOnceTheCardIsBack) {
    // The window stays open through the unplug: the program asks to close
    // it, the user wants to save first and then cancels the save.
    Program p(card, false, std::make_unique<CancelledDialogs>());
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.clickToolButton(kCmdLoadPhonebook));
    answerBox();
    for (const char16_t* name : {u"Ann", u"Ben", u"Cid"}) {
        PhonebookEntry e{};
        std::u16string_view(name).copy(e.name, 3);
        std::u16string_view(u"555").copy(e.mobile, 3);
        e.location = kStorageComputer;
        p.store().addEntry(e);
    }
    ASSERT_TRUE(p.clickNode(0x10001));
    ASSERT_EQ(p.list().listModel().rowCount(), 3);
    p.clickRow(0);
    p.clickRow(2, Qt::ShiftModifier);
    const int before = p.cardEntryCount(card, "me");
    // The card writes, then answers late: it is pulled out in between.
    ASSERT_TRUE(card.ctl({"delay", "800", "AT##MMI71"}).ok);
    QMenu* menu = p.rightClickRow(0);
    ASSERT_NE(menu, nullptr);
    BoxAnswerer answerer;
    ASSERT_TRUE(p.clickMenuItem(menu, kCmdCopyToPhoneMemory));
    ASSERT_TRUE(waitFor([&] { return p.cardEntryCount(card, "me") > before; }, 20000));
    ASSERT_TRUE(card.unplug());
    ASSERT_TRUE(card.ctl({"clear"}).ok);
    ASSERT_TRUE(waitFor([&] { return !p.cardConnected() && p.frame()->document().operations().idle(); }, 20000))
        << answerer.texts.join('|').toStdString();
    const int onCard = p.cardEntryCount(card, "me");
    EXPECT_EQ(onCard, before + 1);
    EXPECT_EQ(p.store().entryCount(kStoragePhoneMemory), before) << "the window never heard of the last write";

    ASSERT_TRUE(card.plug());
    ASSERT_TRUE(waitFor([&] { return p.cardConnected(); }, 20000));
    // Read again once the card is back: the window shows what it holds.
    EXPECT_TRUE(waitFor([&] { return p.store().entryCount(kStoragePhoneMemory) == onCard; }, 20000))
        << p.store().entryCount(kStoragePhoneMemory) << " in the window, " << onCard << " on the card";
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.store().entryCount(kStorageComputer), 3);
    EXPECT_EQ(p.cardEntryCount(card, "me"), onCard);
    for (const QString& text : answerer.texts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("下载完成"))) << text.toStdString();
}

// Delete, chosen every way a person can choose it, on every kind of
// category: the row goes, and from the card too where it lives there.
enum class Way { ContextMenu, MenuBar, ToolBar };
struct DeleteCase {
    const char* name;
    std::uint32_t category;
    unsigned load;  // what to read from the card first; 0 for nothing
    Way way;
};

class DeleteEveryWay : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteEveryWay, TheRowGoesAndTheWindowLivesOn) {
    const DeleteCase c = GetParam();
    SimulatedCard card(cardOptions());
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card);
    ASSERT_TRUE(p.started);
    if (c.load) {
        ASSERT_TRUE(p.run(c.load));
        answerBox();
    }
    if (c.category == 0x10001) {  // the computer's own: one entry put there
        PhonebookEntry e{};
        std::u16string_view(u"Local").copy(e.name, 5);
        std::u16string_view(u"555").copy(e.mobile, 3);
        e.location = kStorageComputer;
        p.store().addEntry(e);
    }
    ASSERT_TRUE(p.clickNode(c.category)) << c.name;
    const int rows = p.list().listModel().rowCount();
    ASSERT_GT(rows, 0);
    p.clickRow(0);
    switch (c.way) {
    case Way::ContextMenu: {
        QMenu* menu = p.rightClickRow(0);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(p.clickMenuItem(menu, kCmdDelete));
        break;
    }
    case Way::MenuBar: {
        QMenu* menu = p.openMenuBarMenuWith(kCmdDelete);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(p.clickMenuItem(menu, kCmdDelete));
        break;
    }
    case Way::ToolBar: ASSERT_TRUE(p.clickToolButton(kCmdDelete)); break;
    }
    EXPECT_EQ(answerBox(), QString::fromStdU16String(resources::string(kStrConfirmDelete)));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.list().listModel().rowCount(), rows - 1);
    const json state = card.state();
    // What the card holds of that storage: one of two left.
    const json* onCard = nullptr;
    if (c.category == 0x10002) onCard = &state["phonebook"]["me"]["entries"];
    if (c.category == 0x10004) onCard = &state["phonebook"]["sim1"]["entries"];
    if (c.category == 0x20002) onCard = &state["memos"]["entries"];
    if (c.category == 0x10) onCard = &state["sms"]["storages"]["ME"]["messages"];
    if (onCard) {
        EXPECT_EQ(onCard->size(), 1u);
    }
    EXPECT_TRUE(p.frame()->isEnabled());
}

constexpr DeleteCase kDeleteCases[] = {
    {"ComputerByContextMenu", 0x10001, 0, Way::ContextMenu},
    {"ComputerByMenuBar", 0x10001, 0, Way::MenuBar},
    {"ComputerByToolBar", 0x10001, 0, Way::ToolBar},
    {"CardMemoryByContextMenu", 0x10002, kCmdLoadPhonebook, Way::ContextMenu},
    {"CardMemoryByMenuBar", 0x10002, kCmdLoadPhonebook, Way::MenuBar},
    {"CardMemoryByToolBar", 0x10002, kCmdLoadPhonebook, Way::ToolBar},
    {"SimByContextMenu", 0x10004, kCmdLoadPhonebook, Way::ContextMenu},
    {"SimByMenuBar", 0x10004, kCmdLoadPhonebook, Way::MenuBar},
    {"SimByToolBar", 0x10004, kCmdLoadPhonebook, Way::ToolBar},
    {"CardMemosByContextMenu", 0x20002, kCmdLoadMemos, Way::ContextMenu},
    {"CardMemosByMenuBar", 0x20002, kCmdLoadMemos, Way::MenuBar},
    {"CardMemosByToolBar", 0x20002, kCmdLoadMemos, Way::ToolBar},
    {"InboxByContextMenu", 0x10, kCmdLoadMessages, Way::ContextMenu},
    {"InboxByMenuBar", 0x10, kCmdLoadMessages, Way::MenuBar},
    {"InboxByToolBar", 0x10, kCmdLoadMessages, Way::ToolBar},
};

INSTANTIATE_TEST_SUITE_P(Categories, DeleteEveryWay, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Paces, RealInput, ::testing::ValuesIn(kCardPaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
