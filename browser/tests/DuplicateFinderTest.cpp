// The duplicate finder as a person uses it: opened from the list's context
// menu, a group chosen, its preview read, Merge clicked and confirmed; then
// opened again and the merge undone.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>

#include "app/gui/tests/GuiTestSupport.h"
#include "browser/DuplicatesDialog.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "contracts/StorageLocation.h"
#include "resources/StringTable.h"
#include "resources/rows/storeFilesIds.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/tests/CardDoubles.h"
#include "store/tests/StoreTestSupport.h"

using namespace korven;
using namespace korven::browser;
using korven::gui::test::app;

namespace {

// Runs the duplicate finder inside a real frame, over a store and a fake card held in memory, with
// Qt's own message boxes. The constructor wires them into a document and shows the frame;
// openFinder then clicks its way from the list to the menu to the dialog and hands the dialog to
// the test's callback. It waits until no modal window is left and the document's operations are
// idle, so that the test can read the store straight afterwards. The answer to a confirmation box
// is armed beforehand, through a timer.
struct Window {
    Window() {
        app();
        InfoEnvironment env;
        env.store = &store;
        env.card = &card;
        env.boxes = boxes.get();
        env.simMask = [] { return 1; };
        doc = std::make_unique<CSMSDoc>(std::move(env));
        frame = std::make_unique<CSMSFrame>(*doc);
        frame->resize(695, 300);
        frame->show();
        frame->initialUpdate();
    }

    // Opens the finder from the list's context menu; act runs once it is up.
    void openFinder(const std::function<void(CDuplicatesDialog&)>& act) {
        // Set before act is called, because act can open a box whose event loop lets the poll fire
        // again; the flag keeps act to a single run.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CDuplicatesDialog*>(QApplication::activeModalWidget());
            if (!dialog || acted) return;
            acted = true;
            act(*dialog);
        });
        // The poll has to be running before the menu item is clicked, since a modal dialog can
        // hold that click until it closes.
        poll.start(10);
        // A right click on the first row as the window system delivers it,
        // then a click on the item in the menu that opens.
        CInfoListView* list = frame->listView();
        const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
        const QPoint at = list->viewport()->mapTo(frame.get(), row);
        // The events go to the frame's native window rather than to the list, hence the row's
        // centre mapped into frame coordinates.
        QTest::mousePress(frame->windowHandle(), Qt::RightButton, {}, at);
        QTest::mouseRelease(frame->windowHandle(), Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 3000));
        const auto items = menu->actions();
        // The item is found by the command id in its data, so its label and place in the menu
        // don't matter.
        const auto item = std::find_if(items.begin(), items.end(),
                                       [](QAction* a) { return a->data().toUInt() == resources::kCmdFindDuplicates; });
        ASSERT_NE(item, items.end());
        ASSERT_TRUE((*item)->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*item).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return acted && !QApplication::activeModalWidget(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return doc->operations().idle(); }, 5000));
    }

    // The document is given plain pointers to the store, the card and the boxes. Members are
    // destroyed from the last to the first, so the frame goes before the document and the document
    // before what it points to.
    store::CInfoStore store;
    store::test::FakeCard card;
    std::unique_ptr<gui::MessageBoxService> boxes = gui::makeQtMessageBoxService();
    std::unique_ptr<CSMSDoc> doc;
    std::unique_ptr<CSMSFrame> frame;
};

// Answers the confirmation box that follows with key once it is up.
void answerNextBox(int key, QString* said) {
    // On the heap without a parent, because the timer must outlive this call; it deletes itself
    // after one answer. Call this before the click that opens the box, and keep said alive until
    // then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, key, said] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *said = box->text();
        // The text is read before the key is sent, as the key closes the box.
        QTest::keyClick(box, static_cast<Qt::Key>(key));
        timer->deleteLater();
    });
    timer->start(10);
}

}  // namespace

TEST(DuplicateFinder, MergesTheChosenGroupOnlyOnceConfirmedAndUndoesIt) {
    Window w;
    PhonebookEntry a = store::test::makeEntry(u"Zhang Wei", kStorageComputer, u"13800138000");
    store::setText(a.email, u"zw@example.com");
    // Same person in another spelling: the name differs only in case, the number by +86 and
    // spaces. The two still form one group, and Li Na stays out of it.
    PhonebookEntry b = store::test::makeEntry(u"zhang wei", kStorageComputer, u"+86 138 0013 8000");
    store::setText(b.office, u"01062345678");
    w.store.addEntry(a);
    w.store.addEntry(b);
    w.store.addEntry(store::test::makeEntry(u"Li Na", kStorageComputer, u"13900000001"));

    // Declined: nothing changes.
    QString asked;
    w.openFinder([&](CDuplicatesDialog& d) {
        ASSERT_EQ(d.groups()->count(), 1);
        // The office number comes from b and the e-mail from a, so the preview already shows the
        // combined record.
        EXPECT_TRUE(d.preview()->toPlainText().contains(QStringLiteral("01062345678  zw@example.com")))
            << d.preview()->toPlainText().toStdString();
        EXPECT_FALSE(d.undoButton()->isEnabled());
        answerNextBox(Qt::Key_Escape, &asked);
        QTest::mouseClick(d.mergeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(asked, QString::fromStdU16String(resources::string(resources::kStoreMergeConfirm)));
    EXPECT_EQ(w.store.entryCount(), 3);

    // Confirmed: one entry with both numbers and the e-mail.
    w.openFinder([&](CDuplicatesDialog& d) {
        answerNextBox(Qt::Key_Return, &asked);
        QTest::mouseClick(d.mergeButton(), Qt::LeftButton);
    });
    ASSERT_EQ(w.store.entryCount(), 2);
    const PhonebookEntry* merged = nullptr;
    for (int i = 0; i < w.store.entryCount(); ++i)
        if (store::textOf(w.store.entry(i)->name) != u"Li Na") merged = w.store.entry(i);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(store::textOf(merged->office), u"01062345678");
    EXPECT_EQ(store::textOf(merged->email), u"zw@example.com");

    // Undo: both entries as they were.
    w.openFinder([&](CDuplicatesDialog& d) {
        // The merge left no two entries alike, yet undo is still on offer after the finder was
        // closed and opened again.
        EXPECT_EQ(d.groups()->count(), 0);
        ASSERT_TRUE(d.undoButton()->isEnabled());
        QTest::mouseClick(d.undoButton(), Qt::LeftButton);
    });
    ASSERT_EQ(w.store.entryCount(), 3);
    // Whole records are compared byte by byte, at whatever position they came back. As a and b
    // differ, an entry can match only one of them, so 2 means that both returned.
    int same = 0;
    for (int i = 0; i < w.store.entryCount(); ++i)
        for (const PhonebookEntry* original : {&a, &b}) same += std::memcmp(w.store.entry(i), original, sizeof a) == 0;
    EXPECT_EQ(same, 2);
}
