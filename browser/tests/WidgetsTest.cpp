// The information window's widgets over a store, without a card: the model
// against Qt's model checker, the progress message, the bars' close button
// and toggles, and the owner-drawn menu's item sizes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QTest>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <set>

#include "app/gui/tests/GuiTestSupport.h"
#include "browser/CategoryView.h"
#include "browser/CoolBar.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "browser/SizingCursors.h"
#include "browser/SkinMenu.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "shell/SkinStatusBar.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/tests/StoreTestSupport.h"

using namespace korven;
using namespace korven::browser;
using korven::gui::test::app;

namespace {

// Shows the information window over a store in memory, with recorded message boxes and no card,
// and drives it by messages, commands, mouse and keys. Tests fill the store, pick a category by
// its code in the tree, and read the result from the list's model, the bars or the status bar. In
// a code such as 0x10001 the high part tells the root (1 the phone book, 2 the memos) and the low
// part the node below it; 0x1FFFF shows the whole phone book. The document must exist before the
// frame, which refers to it, and is destroyed after it.
struct Window {
    explicit Window(int calendar = 1) {
        app();
        InfoEnvironment env;
        env.store = &store;
        env.boxes = &boxes;
        env.calendarEnable = calendar;
        env.simMask = [] { return 5; };
        doc = std::make_unique<CSMSDoc>(std::move(env));
        frame = std::make_unique<CSMSFrame>(*doc);
        frame->resize(695, 300);
        frame->show();
        frame->initialUpdate();
    }
    store::CInfoStore store;
    gui::test::RecordingBoxes boxes;
    std::unique_ptr<CSMSDoc> doc;
    std::unique_ptr<CSMSFrame> frame;
};

} // namespace

TEST(InfoListModel, PassesTheModelCheckerThroughCategoryChanges) {
    Window w;
    // A mix for the model to cope with: odd entries are on the computer and even ones on SIM 1,
    // ten each, and every third name, seven in all, is empty.
    for (int i = 0; i < 20; ++i) w.store.addEntry(store::test::makeEntry(i % 3 ? u"Name" : u"", i % 2 ? kStorageComputer : kStorageSim1));
    w.store.addMemo(store::test::makeMemo(u"Title"));
    // Attached before the first change of category, so the checker follows each switch. In this
    // mode a broken rule is logged as a Qt warning and the run goes on.
    QAbstractItemModelTester tester(&w.frame->listView()->listModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    for (std::uint32_t code : {0x1FFFFu, 0x10004u, 0x20001u, 0x10002u}) {
        ASSERT_TRUE(w.frame->categoryView()->selectCode(code));
        EXPECT_EQ(w.frame->listView()->category(), code);
    }
    ASSERT_TRUE(w.frame->categoryView()->selectCode(0x1FFFF));
    // The twenty entries without the memo, which belongs to the other root.
    EXPECT_EQ(w.frame->listView()->listModel().rowCount(), 20);
    EXPECT_EQ(w.frame->listView()->listModel().columnCount(), 7);
}

TEST(SMSFrame, ProgressMessageDrivesTheStatusBarsProgressBar) {
    Window w;
    auto& target = w.frame->messageTarget();
    QProgressBar* bar = w.frame->skinStatusBar()->progressBar();
    // Start carries the range, here 10. The checks follow each send with no event processing
    // between, so the bar has to change before send returns.
    target.send(platform::kMsgProgress, platform::kProgressStart, 10);
    EXPECT_TRUE(bar->isVisible());
    target.send(platform::kMsgProgress, platform::kProgressStep, 4);
    EXPECT_EQ(bar->value(), 4);
    // QProgressBar ignores a value outside its range and would stay at 4, so the value has to be
    // capped before it gets there.
    target.send(platform::kMsgProgress, platform::kProgressStep, 25);
    EXPECT_EQ(bar->value(), 10) << "beyond the range: full";
    target.send(platform::kMsgProgress, platform::kProgressEnd, 0);
    EXPECT_FALSE(bar->isVisible());
    // Centred in the status bar, 160 x 16.
    EXPECT_EQ(bar->size(), QSize(160, 16));
}

TEST(SMSFrame, BarsCloseByTheirButtonAndComeBackByTheirCommand) {
    Window w;
    CCoolBar* bar = w.frame->categoryBar();
    ASSERT_TRUE(bar->isVisible());
    QWidget* band = bar->titleBarWidget();
    ASSERT_NE(band, nullptr);
    // Middle of the square close button at the band's right end. With a band of 100 and a button
    // of 12 this is x = 100 - 6 - 1 = 93, y = 6.
    const QPoint button(band->width() - CCoolBar::kCloseButton / 2 - 1, CCoolBar::kCloseButton / 2);
    QMouseEvent press(QEvent::MouseButtonPress, button, band->mapToGlobal(button), Qt::LeftButton, Qt::LeftButton, {});
    // The last but one argument lists the buttons still held down, which is none once the left one
    // is released.
    QMouseEvent release(QEvent::MouseButtonRelease, button, band->mapToGlobal(button), Qt::LeftButton, {}, {});
    QApplication::sendEvent(band, &press);
    QApplication::sendEvent(band, &release);
    EXPECT_FALSE(bar->isVisible());
    // Closing by the button must also clear the command's check mark, or the menu and the bar
    // would disagree.
    EXPECT_FALSE(w.doc->commands().state(resources::kCmdToggleCategoryBar).checked);
    ASSERT_TRUE(w.doc->commands().execute(resources::kCmdToggleCategoryBar));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(w.doc->commands().state(resources::kCmdToggleCategoryBar).checked);
}

// Each category and tool-bar command has its own drawn picture at 1x and
// 2x (never a shared tile or a style icon).
TEST(SMSFrame, TreeAndToolBarShowTheirOwnPicturesAtOneAndTwoTimes) {
    Window w;
    std::vector<QImage> seen;
    // Compares each picture, drawn at 32 x 32, pixel by pixel with those seen so far. The list is
    // shared by the tree and the tool bar, so a command may not reuse a category's picture either.
    auto own = [&](const QIcon& icon, const QString& what) {
        ASSERT_FALSE(icon.isNull()) << what.toStdString();
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32))) << what.toStdString();
        const QImage image = icon.pixmap(QSize(32, 32)).toImage();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), image), 0) << what.toStdString() << " looks like another";
        seen.push_back(image);
    };
    QTreeWidget* tree = w.frame->categoryView();
    // One of each kind of node (the computer is drawn alike under each root).
    std::set<std::uint32_t> lows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const std::uint32_t code = (*it)->data(0, Qt::UserRole).toUInt();
        // insert reports false when the value is already in the set. The first node with low part
        // 1 is therefore checked and later ones are skipped, where they would count as repeats;
        // the next line does the same for 2.
        if ((code & 0xFFFF) == 1 && !lows.insert(1).second) continue;
        if ((code & 0xFFFF) == 2 && !lows.insert(2).second) continue;
        own((*it)->icon(0), (*it)->text(0));
    }
    // Buttons without an action, or whose action has no command id, are left out.
    for (QToolButton* b : w.frame->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->data().toUInt() != 0) own(b->icon(), b->toolTip());
}

// The mouse over the separator beside the category bar shows cursor 147,
// over the one above the content bar cursor 148, and the arrow again away
// from them.
TEST(SMSFrame, DockingBarsAreSizedWithTheProgramsCursors) {
    Window w;
    // The mouse moves are sent to the native window, so it has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frame.get()));
    QWindow* window = w.frame->windowHandle();
    const QRect bar = w.frame->categoryBar()->geometry();
    // Moves the mouse, lets the events arrive and returns the number of the cursor then shown, 0
    // for none of the program's own.
    auto shownAt = [&](QPoint at) {
        QTest::mouseMove(window, at);
        QApplication::processEvents();
        return w.frame->sizingCursors()->shown();
    };
    EXPECT_EQ(shownAt(QPoint(bar.right() + 2, bar.center().y())), 147u);
    ASSERT_TRUE(w.frame->categoryView()->selectCode(0x20001));  // memos show the content bar
    ASSERT_TRUE(w.frame->contentBar()->isVisible());
    // Lets the layout settle, so that the geometry read next is the bar's final one.
    QApplication::processEvents();
    const QRect content = w.frame->contentBar()->geometry();
    // geometry() is relative to the bar's parent, while the mouse position is taken in the frame,
    // hence the mapping. Two pixels above the top edge lies the separator.
    const QPoint above =
        w.frame->contentBar()->parentWidget()->mapTo(w.frame.get(), QPoint(content.center().x(), content.top() - 2));
    EXPECT_EQ(shownAt(above), 148u);
    EXPECT_EQ(shownAt(bar.center()), 0u);
    // Checks that no override cursor is left on Qt's stack, which would keep the sizing cursor
    // over the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SkinMenu, ItemsAreTwentyPixelsAndSeparatorsEight) {
    app();
    CSkinMenu menu;
    QAction* item = menu.addAction(QStringLiteral("复制(&C)"));
    QAction* separator = menu.addSeparator();
    QAction* off = menu.addAction(QStringLiteral("删除(&D)"));
    off->setEnabled(false);
    // The menu is never opened, so it is styled and laid out by hand before its geometry is read.
    menu.ensurePolished();
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(item).height(), CSkinMenu::kItemHeight);
    EXPECT_EQ(menu.actionGeometry(separator).height(), CSkinMenu::kSeparatorHeight);
    // A disabled item is drawn grey.
    const QImage image = menu.grab().toImage();
    const QRect r = menu.actionGeometry(off);
    bool grey = false;
    // One pixel of exactly this grey is enough, because smoothed text also has shades mixed with
    // the background.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(image.pixel(x, y)) == QColor(128, 128, 128)) grey = true;
    EXPECT_TRUE(grey);
}

TEST(InfoListView, CtrlAAndCtrlCActAsTheEditMenu) {
    Window w;
    for (const char16_t* name : {u"Anna", u"Bob", u"Carl"})
        w.store.addEntry(store::test::makeEntry(name, kStorageComputer, u"123"));
    ASSERT_TRUE(w.frame->categoryView()->selectCode(0x10001));
    CInfoListView* list = w.frame->listView();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(w.frame->skinStatusBar()->paneText(0), QStringLiteral("已选择条目：3"));

    // Emptied first, so that the text read below can only come from the copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "every selected row, not the current cell";
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Anna")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Carl")));

    // Shift with an arrow changes the selection: the count follows.
    QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home makes the first row current and Shift+Down then selects the first two, so the
    // count drops from 3 to 2.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.frame->skinStatusBar()->paneText(0), QStringLiteral("已选择条目：2"));
}

namespace {

// Reads the model row by row, so a sort is visible here only if the model itself is in the new
// order.
std::vector<QString> column(CInfoListView* list, int c) {
    std::vector<QString> texts;
    for (int r = 0; r < list->listModel().rowCount(); ++r)
        texts.push_back(list->listModel().index(r, c).data().toString());
    return texts;
}

// The section position already allows for scrolling, and the click goes to the header's viewport,
// which is the widget that receives the mouse.
void clickHeader(CInfoListView* list, int section) {
    QHeaderView* header = list->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST(InfoListView, ColumnsFitTheirTextsAndAHeaderClickSorts) {
    Window w;
    w.store.addEntry(store::test::makeEntry(u"Carl", kStorageComputer, u"300"));
    w.store.addEntry(store::test::makeEntry(u"anna", kStorageComputer, u"+79161234567890123456"));
    w.store.addEntry(store::test::makeEntry(u"Bob", kStorageComputer, u"10"));
    ASSERT_TRUE(w.frame->categoryView()->selectCode(0x10001));
    CInfoListView* list = w.frame->listView();
    EXPECT_GE(list->columnWidth(2), list->fontMetrics().horizontalAdvance(QStringLiteral("+79161234567890123456")));
    EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(QStringLiteral("手机存储器")) / 2);
    EXPECT_EQ(list->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    // Added as Carl, anna, Bob; the order ignores case, as a plain comparison would put the small
    // a last.
    EXPECT_EQ(column(list, 1), (std::vector<QString>{"anna", "Bob", "Carl"})) << "the store's order";

    clickHeader(list, 1);
    clickHeader(list, 1);
    EXPECT_EQ(column(list, 1), (std::vector<QString>{"Carl", "Bob", "anna"})) << "second click: descending";
    w.store.removeEntry(w.store.entry(0));  // the list follows the store, still sorted
    // Sorting by another column after the removal has to work on the two rows that remain.
    clickHeader(list, 2);
    EXPECT_EQ(column(list, 2).size(), 2U);

    // A width the user set stays through a refresh.
    list->horizontalHeader()->resizeSection(1, 33);
    // Selecting the category again fills the list anew, and 33 must survive although the column
    // was fitted to its texts before.
    ASSERT_TRUE(w.frame->categoryView()->selectCode(0x10001));
    EXPECT_EQ(list->columnWidth(1), 33);
}

TEST(InfoListView, NumbersSortAsNumbersAndTheInboxNewestFirst) {
    Window w;
    for (const char16_t* number : {u"300", u"2", u"10"})
        w.store.addEntry(store::test::makeEntry(u"N", kStorageComputer, number));
    ASSERT_TRUE(w.frame->categoryView()->selectCode(0x10001));
    CInfoListView* list = w.frame->listView();
    // Compared as text the order would be 10, 2, 300.
    clickHeader(list, 2);
    EXPECT_EQ(column(list, 2), (std::vector<QString>{"2", "10", "300"}));

    // Messages: the inbox opens with the newest on top.
    for (const char16_t* stamp : {u"24-05-17 09:30:00", u"25-01-02 08:00:00", u"24-12-31 23:59:59"}) {
        MessageEntry m = store::test::makeMessage(stamp, kStoragePhoneMemory);
        store::setText(m.timestamp, stamp);
        w.store.addMessage(m);
    }
    // The ascending sort just clicked on this column of the phone book must not carry over to the
    // inbox.
    list->refresh(0x10);
    EXPECT_EQ(column(list, 2), (std::vector<QString>{"25-01-02 08:00:00", "24-12-31 23:59:59", "24-05-17 09:30:00"}));
}
