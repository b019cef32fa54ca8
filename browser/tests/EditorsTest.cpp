// The entry editors without a card: only the computer is offered, the key
// filters, the checks of OK with their messages (the dialog stays open with
// the input unchanged), the memo's day boxes, and what OK stores.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "app/gui/tests/GuiTestSupport.h"
#include "browser/editors/MemoDialog.h"
#include "browser/editors/PhonebookEntryDialog.h"
#include "contracts/StorageLocation.h"
#include "shell/SkinEdit.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/tests/StoreTestSupport.h"

using namespace korven;
using namespace korven::browser;
using korven::gui::test::app;

namespace {

// Works the phone book and memo dialogs directly, over a store in memory and message boxes that
// are recorded instead of shown. Each test builds a dialog from the shared context, with either no
// record or an existing one, fills in its fields and triggers OK. The outcome is read from the
// last box, the dialog's visibility and the store. Text sent by type() goes through the fields'
// key filters, while setText() goes round them as a paste would, leaving the check to OK. The
// fixture is declared before the dialog in each test, so it outlives it.
struct Editors {
    Editors() {
        app();
        context.store = &store;
        context.boxes = &boxes;
        // Binary 101, bits 0 and 2: the storage list offers SIM 1 and SIM 3 and leaves out SIM 2.
        context.simMask = 5;
    }
    // Empty when no box was shown, so a failed expectation prints a comparison instead of reading
    // the back of an empty list.
    QString lastBox() const { return boxes.shown.empty() ? QString() : boxes.shown.back().text; }
    store::CInfoStore store;
    gui::test::RecordingBoxes boxes;
    EditorContext context;
};

// Sends one key press per character with key code 0, so that only the text identifies it.
// sendEvent delivers at once and needs no focus, which lets it work on a dialog that was never
// shown.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

}  // namespace

TEST(PhonebookEntryDialog, WithoutACardOffersOnlyTheComputer) {
    Editors e;
    CPhonebookEntryDialog dialog(e.context, nullptr, {}, 2, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("电话簿"));
    QComboBox* storage = dialog.storageList();
    EXPECT_FALSE(storage->isEnabled());
    EXPECT_EQ(storage->currentData().toInt(), 0);
    // Two fixed places come first, then one item for each bit set in the mask, so SIM 3 sits at
    // index 3, not 4.
    ASSERT_EQ(storage->count(), 4);
    EXPECT_EQ(storage->itemText(2), QStringLiteral("SIM卡1"));
    EXPECT_EQ(storage->itemText(3), QStringLiteral("SIM卡3"));
    EXPECT_TRUE(dialog.usedFreeLabel()->text().isEmpty());
    EXPECT_FALSE(dialog.groupList()->isEnabled()) << "no groups";
    EXPECT_TRUE(dialog.faxField()->isHidden());
    EXPECT_EQ(dialog.nameField()->limit(), 240);
    EXPECT_EQ(dialog.mobileField()->maxLength(), 20);
    EXPECT_EQ(dialog.emailField()->maxLength(), 40);
}

TEST(PhonebookEntryDialog, KeyFiltersOfTheNumberAndEmailFields) {
    Editors e;
    CPhonebookEntryDialog dialog(e.context, nullptr, {}, 0, nullptr);
    for (shell::CSkinEdit* number : {dialog.mobileField(), dialog.homeField(), dialog.officeField()}) {
        type(number, QStringLiteral("+86 1p3P8w#*N-W"));
        // The space, the hyphen and the small p and w are dropped; digits, +, #, * and the
        // capitals P, N and W stay.
        EXPECT_EQ(number->text(), QStringLiteral("+8613P8#*NW"));
    }
    // Backspace carries a control character as its text. It must get past the filter and still
    // delete, here the final W.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(dialog.mobileField(), &backspace);
    EXPECT_EQ(dialog.mobileField()->text(), QStringLiteral("+8613P8#*N"));
    // The tilde, the backquote and the backslash are dropped, while a character outside ASCII is
    // kept.
    type(dialog.emailField(), QStringLiteral("a~b`c\\d@张.cn"));
    EXPECT_EQ(dialog.emailField()->text(), QStringLiteral("abcd@张.cn"));
}

TEST(PhonebookEntryDialog, RefusalsKeepTheDialogAndItsInput) {
    Editors e;
    CPhonebookEntryDialog dialog(e.context, nullptr, {}, 0, nullptr);
    dialog.show();
    // A name alone is refused: OK wants a number or, as the next test shows, an e-mail address.
    dialog.nameField()->setText(QStringLiteral("Only a name"));
    dialog.accept();
    EXPECT_EQ(e.lastBox(), QStringLiteral("请输入号码!"));
    EXPECT_EQ(e.boxes.shown.back().caption, QStringLiteral("Tavo"));
    EXPECT_TRUE(dialog.isVisible());

    // Pasted text passes the key filter; OK catches it, field by field.
    dialog.homeField()->setText(QStringLiteral("010 123"));
    // This number is valid, so the refusal can only come from the space in the home number.
    dialog.mobileField()->setText(QStringLiteral("139"));
    dialog.accept();
    EXPECT_EQ(e.lastBox(), QStringLiteral("电话号码格式不对！请重新输入！"));
    EXPECT_EQ(e.boxes.shown.back().caption, QStringLiteral("信息同步"));
    // The offending text is left selected, so that typing replaces it.
    EXPECT_EQ(dialog.homeField()->selectedText(), QStringLiteral("010 123"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Only a name"));
    EXPECT_EQ(e.store.entryCount(), 0);

    // A capital P inside the number is valid. The same dialog now goes through, which shows that
    // the two refusals left it usable.
    dialog.homeField()->setText(QStringLiteral("010P123"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(e.store.entryCount(), 1);
    const PhonebookEntry* stored = e.store.entry(0);
    EXPECT_EQ(dialog.record(), stored);
    EXPECT_EQ(stored->location, kStorageComputer);
    EXPECT_EQ(stored->groupId, 1u) << "no groups known";
    EXPECT_EQ(store::textOf(stored->home), u"010P123");
    EXPECT_EQ(store::textOf(stored->mobile), u"139");
}

TEST(PhonebookEntryDialog, AnEmailAloneIsEnoughAndAnEditStaysInPlace) {
    Editors e;
    // The pointer is kept to show that the edit changes this very record: its address is the same
    // afterwards, although its place in the store moves from behind Mia to in front of her.
    PhonebookEntry* entry = e.store.addEntry(store::test::makeEntry(u"Zed", kStorageComputer, u"1"));
    e.store.addEntry(store::test::makeEntry(u"Mia", kStorageComputer, u"2"));
    CPhonebookEntryDialog dialog(e.context, entry, {}, 0, nullptr);
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Zed"));
    dialog.nameField()->setText(QStringLiteral("Abe"));
    // With the number cleared only the e-mail is left to satisfy OK, and no box may appear.
    dialog.mobileField()->clear();
    dialog.emailField()->setText(QStringLiteral("abe@example.org"));
    dialog.accept();
    EXPECT_TRUE(e.boxes.shown.empty());
    EXPECT_EQ(dialog.record(), entry);
    ASSERT_EQ(e.store.entryCount(), 2);
    EXPECT_EQ(e.store.entry(0), entry) << "the changed name sorts again";
    EXPECT_EQ(store::textOf(entry->email), u"abe@example.org");
}

TEST(MemoDialog, WithoutACardTheCardRadioIsOff) {
    Editors e;
    CMemoDialog dialog(e.context, nullptr, true, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("日程表"));
    EXPECT_TRUE(dialog.computerRadio()->isChecked());
    EXPECT_FALSE(dialog.cardRadio()->isEnabled());
    EXPECT_EQ(dialog.cycleList()->currentIndex(), 0);
    EXPECT_EQ(dialog.cycleList()->count(), 6);
    EXPECT_EQ(dialog.startDate()->minimumDate(), QDate(1980, 1, 1));
    EXPECT_EQ(dialog.startDate()->maximumDate(), QDate(2099, 12, 31));
    // A few minutes ahead, which can be tomorrow just before midnight.
    EXPECT_LE(QDate::currentDate().daysTo(dialog.startDate()->date()), 1);
    EXPECT_GE(QDate::currentDate().daysTo(dialog.startDate()->date()), 0);
    EXPECT_EQ(dialog.endDate()->date(), dialog.startDate()->date());
    EXPECT_EQ(dialog.titleField()->limit(), 50);
    // Cycle index 0 is not the weekly one, so no day can be ticked.
    for (int d = 0; d < 7; ++d) EXPECT_FALSE(dialog.dayBox(d)->isEnabled());
}

TEST(MemoDialog, ANewMemoIsAcceptedAsItOpens) {
    Editors e;
    CMemoDialog dialog(e.context, nullptr, false, nullptr);
    dialog.show();
    // Only the title is typed; the date and time are those the dialog opened with, so they must
    // pass the check for a time already gone.
    QTest::keyClicks(dialog.titleField(), QStringLiteral("Call"));
    // Return in the title field acts as OK instead of starting a new line.
    QTest::keyClick(dialog.titleField(), Qt::Key_Return);
    EXPECT_TRUE(e.boxes.shown.empty()) << e.lastBox().toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(e.store.memoCount(), 1);
}

TEST(MemoDialog, WeeklyEnablesTheDaysAndAnotherCycleClearsThem) {
    Editors e;
    CMemoDialog dialog(e.context, nullptr, false, nullptr);
    dialog.cycleList()->setCurrentIndex(kCycleWeekly);
    // The first and the last day are ticked, so clearing has to reach both ends of the row.
    dialog.dayBox(0)->setChecked(true);
    dialog.dayBox(6)->setChecked(true);
    EXPECT_TRUE(dialog.dayBox(3)->isEnabled());
    dialog.cycleList()->setCurrentIndex(3);
    for (int d = 0; d < 7; ++d) {
        EXPECT_FALSE(dialog.dayBox(d)->isChecked());
        EXPECT_FALSE(dialog.dayBox(d)->isEnabled());
    }
}

TEST(MemoDialog, ChecksOfOkAndWhatItStores) {
    Editors e;
    CMemoDialog dialog(e.context, nullptr, false, nullptr);
    dialog.show();
    // The seconds are cut off below: at 10:00:30 this gives 10:01:30 and the alarm is set to
    // 10:01, 30 seconds ahead. An alarm within the next minute is thus already refused as expired.
    // Taking the date from the same value keeps it right across midnight.
    const QDateTime soon = QDateTime::currentDateTime().addSecs(60);
    dialog.startDate()->setDate(soon.date());
    dialog.endDate()->setDate(soon.date());
    dialog.alarmTime()->setTime(QTime(soon.time().hour(), soon.time().minute()));
    dialog.titleField()->setText(QStringLiteral("站会"));
    dialog.accept();
    EXPECT_TRUE(e.lastBox().startsWith(QStringLiteral("时间过期了！"))) << e.lastBox().toStdString();
    EXPECT_TRUE(dialog.isVisible());

    dialog.cycleList()->setCurrentIndex(1);  // daily: any time will do
    // The end is now one day before the start, which is refused even for a repeating memo.
    dialog.endDate()->setDate(soon.date().addDays(-1));
    dialog.accept();
    EXPECT_EQ(e.lastBox(), QStringLiteral("结束日期不能晚于开始日期！"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.titleField()->text(), QStringLiteral("站会"));
    EXPECT_EQ(e.store.memoCount(), 0);

    // An end on the same day as the start is accepted, so the limit itself is allowed.
    dialog.endDate()->setDate(soon.date());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(e.store.memoCount(), 1);
    const MemoEntry* m = e.store.memo(0);
    // The list's index 1 is stored as 2.
    EXPECT_EQ(m->cycle, 2);
    EXPECT_EQ(m->location, kStorageComputer);
    EXPECT_EQ(m->wideText, 1u);
    EXPECT_EQ(m->fromEditor, 1u);
    EXPECT_EQ(m->alarmDay, soon.date().day());
    EXPECT_EQ(store::textOf(m->title), u"站会");
}
