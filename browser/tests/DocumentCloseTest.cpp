// Unsaved data of the information window survives a close or an open that
// the user stops: the save question, the save dialog and the failure box
// are answered by key, as a person answers them.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "app/gui/tests/GuiTestSupport.h"
#include "browser/RecentFiles.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "browser/tests/ModalKeys.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "store/InfoStore.h"
#include "store/FixedText.h"
#include "store/MessageStoreFile.h"
#include "store/tests/StoreTestSupport.h"

using namespace korven;
using namespace korven::browser;
using korven::browser::test::ModalKeys;
using korven::gui::test::app;

namespace {

// File choosers with fixed answers; an empty answer is a cancelled dialog.
class FixedDialogs final : public FileDialogs {
public:
    // Answers at once without opening a window, so no key from ModalKeys is used up here. The
    // counter lets a test tell a chooser that was cancelled from one that was never reached.
    QString openFile(QWidget*, const QString&, const QString&) override {
        ++opens;
        return openPath;
    }
    QString saveFile(QWidget*, const QString&, const QString&) override {
        ++saves;
        return savePath;
    }
    // Both start empty, so a test that sets no path gets a cancelled chooser.
    QString openPath, savePath;
    int opens = 0, saves = 0;
};

struct Window {
    explicit Window(FileDialogs* dialogs, RecentFiles* recent = nullptr) {
        // Comes first because Qt widgets can only be created once the application object exists.
        app();
        InfoEnvironment env;
        env.store = &store;
        env.boxes = boxes.get();
        env.dialogs = dialogs;
        env.recent = recent;
        // Bit 0 alone: one SIM is present.
        env.simMask = [] { return 1; };
        doc = std::make_unique<CSMSDoc>(std::move(env));
        frame = std::make_unique<CSMSFrame>(*doc);
        frame->resize(695, 300);
        frame->show();
        frame->initialUpdate();
        // One entry typed on the computer and never saved.
        store.addEntry(store::test::makeEntry(u"Unsaved", kStorageComputer));
        // The entry went straight into the store and not through the document, so the modified
        // flag is set by hand.
        doc->setModified();
    }

    // The tool bar's button of a command, clicked with the mouse.
    void click(unsigned command) {
        for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                if (action->data().toUInt() != command) continue;
                QWidget* button = bar->widgetForAction(action);
                // A fatal failure leaves only this function and not the test that called it, so
                // the test's own checks still run after a click that found no button.
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                // The command runs from the loop, after the click's own handling.
                QApplication::processEvents();
                return;
            }
        }
        FAIL() << "no tool bar button for " << command;
    }

    // Declared before the document and the frame, which hold pointers or references to what stands
    // above them. Members are destroyed in reverse order, so the frame goes first, then the
    // document, the boxes and the store.
    store::CInfoStore store;
    std::unique_ptr<gui::MessageBoxService> boxes = gui::makeQtMessageBoxService();
    std::unique_ptr<CSMSDoc> doc;
    std::unique_ptr<CSMSFrame> frame;
};

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

}  // namespace

TEST(DocumentClose, CancelInTheSaveDialogKeepsTheWindowAndItsData) {
    // The real Qt dialogs are used here, so that Escape passes through an actual file dialog and
    // not through a fixed answer.
    auto dialogs = makeQtFileDialogs();
    Window w(dialogs.get());
    // "Save?" Yes (Return), then the real save dialog cancelled (Escape).
    ModalKeys keys({Qt::Key_Return, Qt::Key_Escape});
    // QWidget::close returns false when the window refuses to close. The call blocks while a box
    // is open, which is why the keys have to be set up before it.
    EXPECT_FALSE(w.frame->close());
    ASSERT_TRUE(keys.allAnswered());
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(keys.seen().size(), 2U);
    EXPECT_EQ(keys.seen()[0].text, text(resources::kStrSavePrompt));
    EXPECT_EQ(keys.seen()[1].className, QStringLiteral("QFileDialog"));
    EXPECT_TRUE(w.frame->isVisible());
    EXPECT_TRUE(w.doc->isModified());
    EXPECT_EQ(w.store.entryCount(), 1);
}

TEST(DocumentClose, AFailedSaveSaysSoAndKeepsTheWindow) {
    FixedDialogs dialogs;
    // The folder does not exist, so the path is accepted as an answer but the file cannot be
    // written.
    dialogs.savePath = QStringLiteral("/nonexistent-korven-folder/backup.msf");
    Window w(&dialogs);
    // The first Return says Yes to the question and the second dismisses the failure box. The
    // chooser between them answers by itself and takes no key.
    ModalKeys keys({Qt::Key_Return, Qt::Key_Return});
    EXPECT_FALSE(w.frame->close());
    ASSERT_EQ(keys.seen().size(), 2U) << "the question, then the failure";
    EXPECT_EQ(keys.seen()[1].text, text(63249));
    EXPECT_TRUE(w.frame->isVisible());
    // The flag must outlive the failed save, or the next close would drop the entry without
    // asking.
    EXPECT_TRUE(w.doc->isModified());
}

TEST(DocumentClose, ASaveThatCutsANumberSaysWhichAndStillSaves) {
    QTemporaryDir folder;
    FixedDialogs dialogs;
    dialogs.savePath = folder.filePath(QStringLiteral("backup.msf"));
    Window w(&dialogs);
    // 40 digits, the most an address field holds; the file's field has 21.
    const std::u16string whole = u"+8610658888123456789012345678901234567890";
    // Every field not set below starts as zero.
    MessageEntry m{};
    m.location = kStoragePhoneMemory;
    store::setFieldText(m.address, whole);
    w.store.addMessage(m, whole);
    ModalKeys keys({Qt::Key_Return, Qt::Key_Return});
    // A number that is cut is a warning and not a failure: the file is written and the window
    // closes.
    EXPECT_TRUE(w.frame->close());
    ASSERT_EQ(keys.seen().size(), 2U) << "the question, then the warning";
    // The box must name the number in full, since the shortened form would not tell the user what
    // was lost.
    EXPECT_TRUE(keys.seen()[1].text.contains(QString::fromStdU16String(whole))) << keys.seen()[1].text.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dialogs.savePath.toStdString()));
}

TEST(DocumentClose, ASavedOrDeclinedSaveLetsTheWindowClose) {
    QTemporaryDir folder;
    FixedDialogs dialogs;
    dialogs.savePath = folder.filePath(QStringLiteral("backup.msf"));
    {
        // The block destroys this window before the next one is made. Each new Window starts again
        // with its own unsaved entry.
        Window w(&dialogs);
        ModalKeys keys({Qt::Key_Return});
        EXPECT_TRUE(w.frame->close());
        EXPECT_TRUE(std::filesystem::exists(dialogs.savePath.toStdString()));
        EXPECT_FALSE(w.doc->isModified());
    }
    {
        Window w(&dialogs);
        ModalKeys keys({Qt::Key_Escape});  // No: close without saving
        EXPECT_TRUE(w.frame->close());
        // The chooser object is shared by both blocks, so the one save counted comes from the
        // first, and declining adds none.
        EXPECT_EQ(dialogs.saves, 1) << "no second save dialog";
    }
}

TEST(DocumentOpen, AsksAboutUnsavedDataFirst) {
    QTemporaryDir folder;
    FixedDialogs dialogs;
    // A backup with another entry to open.
    {
        // A store of its own, so the file holds an entry that the window's store does not have.
        store::CInfoStore other;
        other.addEntry(store::test::makeEntry(u"FromFile", kStorageComputer));
        dialogs.openPath = folder.filePath(QStringLiteral("other.msf"));
        ASSERT_TRUE(store::writeMessageStore(&other, dialogs.openPath.toStdString()).ok);
    }
    // savePath was never set, so answering Yes leads to a cancelled save.
    Window w(&dialogs);
    {
        // Yes, then the save dialog cancelled: nothing is opened.
        ModalKeys keys({Qt::Key_Return});
        w.click(resources::kCmdFileOpen);
        ASSERT_EQ(keys.seen().size(), 1U);
        EXPECT_EQ(keys.seen()[0].text, text(resources::kStrSavePrompt));
        EXPECT_EQ(dialogs.saves, 1);
        // The save was asked for and cancelled, so the command stopped before it reached the open
        // chooser.
        EXPECT_EQ(dialogs.opens, 0);
        EXPECT_EQ(w.store.entryCount(), 1);
    }
    {
        // No: the file is opened.
        ModalKeys keys({Qt::Key_Escape});
        // The cancelled save left the data modified, so the same command asks again.
        w.click(resources::kCmdFileOpen);
        EXPECT_EQ(keys.seen().size(), 1U);
        EXPECT_EQ(dialogs.opens, 1);
        // Opening adds to what is there: the unsaved entry and the one from the file make 2.
        EXPECT_EQ(w.store.entryCount(), 2);
    }
}

TEST(DocumentClose, UnattendedTheUnsavedDataGoesToARecoveryCopyWithoutABox) {
    app();
    QTemporaryDir folder;
    store::CInfoStore store;
    gui::test::RecordingBoxes boxes;
    InfoEnvironment env;
    env.store = &store;
    env.boxes = &boxes;
    env.presetWrite = folder.filePath(QStringLiteral("PresetSMS.dat")).toStdString();
    CSMSDoc doc(std::move(env));
    // The "state" folder has not been created, so closeUnattended has to make it before it can
    // write the copy.
    const std::filesystem::path copy = folder.filePath(QStringLiteral("state/unsaved.msf")).toStdString();

    EXPECT_FALSE(doc.closeUnattended(copy)) << "nothing unsaved, nothing written";
    EXPECT_FALSE(std::filesystem::exists(copy));

    store.addEntry(store::test::makeEntry(u"Unsaved", kStorageComputer));
    doc.setModified();
    EXPECT_TRUE(doc.closeUnattended(copy));
    EXPECT_TRUE(boxes.shown.empty());
    // The path is read back through the document because env was moved into it above.
    EXPECT_TRUE(std::filesystem::exists(doc.env().presetWrite));
    // Reading into a fresh store shows that the copy is a complete file which can be opened again,
    // and not merely that something was written.
    store::CInfoStore back;
    ASSERT_TRUE(store::readMessageStore(&back, copy).ok);
    EXPECT_EQ(back.entryCount(), 1);
}

TEST(RecentFiles, FourNewestFirstAndOpenedFromTheFileMenu) {
    // A file already in the list moves to the front and is not listed twice. A new one pushes out
    // the oldest, here "d", so the list stays at four.
    EXPECT_EQ(withRecentFile({"a", "b", "c", "d"}, "c"), (std::vector<QString>{"c", "a", "b", "d"}));
    EXPECT_EQ(withRecentFile({"a", "b", "c", "d"}, "e"), (std::vector<QString>{"e", "a", "b", "c"}));

    QTemporaryDir folder;
    // The settings live in the temporary folder, so the list starts empty and the user's own
    // settings are not touched.
    RecentFiles recent(folder.filePath(QStringLiteral("settings.ini")));
    FixedDialogs dialogs;
    const QString first = folder.filePath(QStringLiteral("first.msf"));
    const QString second = folder.filePath(QStringLiteral("second.msf"));
    Window w(&dialogs, &recent);
    // A successful save also puts its file on the list. Both files hold the same single entry.
    ASSERT_TRUE(w.doc->saveFile(first));
    ASSERT_TRUE(w.doc->saveFile(second));
    EXPECT_EQ(recent.files(), (std::vector<QString>{second, first}));

    // The File menu, opened and answered by key: "&2" is the first file.
    QMenu* file = w.frame->menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    // popup returns at once, unlike exec, so the test waits until the menu is visible before it
    // sends a key.
    file->popup(w.frame->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(gui::test::waitFor([&] { return file->isVisible(); }));
    QStringList items;
    for (QAction* a : file->actions()) items << a->text();
    // The number after "&" is the key that picks the file, counted from the newest, so the last
    // one saved has 1.
    EXPECT_TRUE(items.contains(QStringLiteral("&1 ") + second)) << items.join(QLatin1Char('|')).toStdString();
    const int before = w.store.entryCount();
    QTest::keyClick(file, Qt::Key_2);
    EXPECT_EQ(w.store.entryCount(), before * 2) << "the first file's entry joined the store";
    // Opening counts as use, so the first file moves back to the front.
    EXPECT_EQ(recent.files(), (std::vector<QString>{first, second}));

    // A file that is gone leaves the list when it cannot be opened.
    QFile::remove(second);
    ModalKeys keys({Qt::Key_Return});  // the failure box
    EXPECT_FALSE(w.doc->openFile(second));
    EXPECT_EQ(recent.files(), (std::vector<QString>{first}));
}
