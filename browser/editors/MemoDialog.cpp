/*
 * Builds the memo form, fills it from a memo or from the current time, and on OK checks the fields
 * and saves them. Saving goes to the card first and to the store only when that succeeded, so a
 * refused write leaves the store as it was. The card's used and total counts in fill_ are shared
 * by the choice of storage, the label and the check on OK. Whether memo_ is set, and whether the
 * storage still equals startOnCard_, decides between changing a record in place and adding a new
 * one.
 */
#include "browser/editors/MemoDialog.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <new>

#include "browser/editors/EditorTexts.h"
#include "contracts/StorageLocation.h"
#include "resources/StringIds.h"
#include "resources/rows/editorsIds.h"
#include "shell/SkinEdit.h"
#include "store/InfoStore.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

constexpr int kTitleLimit = 50;

QDate dateOf(const MemoDate& d) { return QDate(d.year, d.month, d.day); }
MemoDate memoDateOf(const QDate& d) { return {d.year(), d.month(), d.day()}; }

void styleCalendar(QDateEdit* edit) {
    // This has to come first: QDateEdit has a calendar widget only while its pop-up is turned on.
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setDateRange(QDate(1980, 1, 1), QDate(2099, 12, 31));
    QCalendarWidget* calendar = edit->calendarWidget();
    QPalette month = calendar->palette();
    month.setColor(QPalette::Base, QColor(0xE8, 0xE8, 0xE8));
    calendar->setPalette(month);
    QTextCharFormat title;
    title.setBackground(QColor(0x14, 0x78, 0x14));
    title.setForeground(Qt::white);
    calendar->setHeaderTextFormat(title);
    // The bar is found by the object name Qt gives it; if there is none, it just keeps its
    // colours.
    if (QWidget* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, QColor(0x14, 0x78, 0x14));
        // Without this a child widget does not paint its palette's window colour.
        bar->setAutoFillBackground(true);
        bar->setPalette(p);
    }
}

}  // namespace

CMemoDialog::CMemoDialog(const EditorContext& context, MemoEntry* memo, bool cardPreselected, QWidget* parent)
    : QDialog(parent), context_(context), memo_(memo) {
    // Opening may wait for the card's answer in readCardCount.
    WaitCursor wait;
    build();
    bool wantCard = cardPreselected;
    if (memo_) {
        const MemoFields f = fieldsOf(*memo_);
        wantCard = f.card;
        title_->setText(QString::fromStdU16String(f.title));
        start_->setDate(dateOf(f.start));
        end_->setDate(dateOf(f.end));
        alarm_->setTime(QTime(f.hour, f.minute));
        cycle_->setCurrentIndex(f.cycle);
        // Bit d stands for box d: a mask of 5 ticks boxes 0 and 2.
        for (int d = 0; d < 7; ++d) days_[std::size_t(d)]->setChecked(f.weekdays & (1u << d));
    } else {
        cycle_->setCurrentIndex(kCycleOnce);
    }
    // Called directly because setCurrentIndex sends no signal when the index stays the same. It
    // comes after the boxes are ticked, so ticks the cycle does not use are cleared.
    onCycleChanged(cycle_->currentIndex());
    const bool answers = context_.cardAnswersQuietly();
    // A card that does not answer is not read, and fill_ stays empty.
    if (answers) readCardCount();
    const MemoStorage storage =
        memoStorageAtOpen(wantCard, memo_ && memo_->location != kStorageComputer, answers, fill_);
    // setChecked does not send clicked, so the radio buttons' handlers do not run here; the times
    // and the label are set below instead.
    card_->setEnabled(storage.cardEnabled);
    (storage.card ? card_ : computer_)->setChecked(true);
    // An edited memo starts where it is stored, even when the card cannot be
    // reached now: saving it on the computer then makes a new record.
    startOnCard_ = memo_ ? memo_->location != kStorageComputer : storage.card;
    // An edited memo keeps its own dates and alarm time.
    if (!memo_) setStartToNow(storage.card ? cardNow() : platform::localNow());
    if (storage.card) showUsedFree();
}

void CMemoDialog::build() {
    setWindowTitle(editorText(kStrCalendarTitle));
    auto* grid = new QGridLayout(this);
    // value() gives an empty string when the table's entry has too few items, where indexing would
    // fail.
    const QStringList storages = editorTextList(kStrStorageChoices);
    computer_ = new QRadioButton(storages.value(0), this);
    card_ = new QRadioButton(storages.value(1), this);
    auto* radios = new QButtonGroup(this);
    radios->addButton(computer_);
    radios->addButton(card_);
    usedFree_ = new QLabel(this);
    usedFree_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* storageRow = new QHBoxLayout;
    storageRow->addWidget(new QLabel(editorText(kStrLabelStorage), this));
    storageRow->addWidget(computer_);
    storageRow->addWidget(card_);
    storageRow->addStretch();
    storageRow->addWidget(usedFree_);
    grid->addLayout(storageRow, 0, 0, 1, 4);
    connect(computer_, &QRadioButton::clicked, this, &CMemoDialog::onComputerChosen);
    connect(card_, &QRadioButton::clicked, this, &CMemoDialog::onCardChosen);

    title_ = new shell::CSkinEdit(this);
    title_->setLimit(kTitleLimit);
    title_->setFrameFlag(false);
    grid->addWidget(new QLabel(editorText(kStrLabelTitle), this), 1, 0);
    grid->addWidget(title_, 1, 1, 1, 3);

    start_ = new QDateEdit(this);
    end_ = new QDateEdit(this);
    styleCalendar(start_);
    styleCalendar(end_);
    grid->addWidget(new QLabel(editorText(kStrLabelStartDate), this), 2, 0);
    grid->addWidget(start_, 2, 1);
    grid->addWidget(new QLabel(editorText(kStrLabelEndDate), this), 2, 2);
    grid->addWidget(end_, 2, 3);

    alarm_ = new QTimeEdit(this);
    alarm_->setDisplayFormat(QStringLiteral("HH:mm"));
    cycle_ = new QComboBox(this);
    cycle_->addItems(editorTextList(kStrCycleNames));
    grid->addWidget(new QLabel(editorText(kStrLabelAlarmTime), this), 3, 0);
    grid->addWidget(alarm_, 3, 1);
    grid->addWidget(new QLabel(editorText(kStrLabelCycle), this), 3, 2);
    grid->addWidget(cycle_, 3, 3);
    // Connected after the items are added, so filling the list does not call the handler before
    // the day boxes exist.
    connect(cycle_, &QComboBox::currentIndexChanged, this, &CMemoDialog::onCycleChanged);

    auto* dayRow = new QHBoxLayout;
    const QStringList dayNames = editorTextList(kStrWeekdayNames);
    for (int d = 0; d < 7; ++d) {
        days_[std::size_t(d)] = new QCheckBox(dayNames.value(d), this);
        dayRow->addWidget(days_[std::size_t(d)]);
    }
    grid->addLayout(dayRow, 4, 0, 1, 4);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(editorText(kStrButtonOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(editorText(kStrButtonCancel), QDialogButtonBox::RejectRole);
    // accept is virtual, so OK arrives in CMemoDialog::accept and its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 4);
}

void CMemoDialog::readCardCount() {
    // Dropped first, so that a failed read leaves no old count behind; the storage must be
    // selected before its counts are read.
    fill_.reset();
    IMemo* memo = context_.memo;
    int used = 0;
    int total = 0;
    if (memo && context_.onCard([&] { return memo->selectStorage(kStoragePhoneMemory) && memo->read(&used, &total); }))
        fill_ = StorageFill{used, total};
}

void CMemoDialog::showUsedFree() {
    usedFree_->setText(
        fill_ ? QString::fromStdU16String(usedFreeText(resources::string(kStrUsedFree), fill_->used, fill_->total))
              : QString());
}

// Worked out from the computer's clock and the known offset, without a call to the card.
platform::LocalTime CMemoDialog::cardNow() const { return cardTime(platform::localNow(), context_.clockOffset); }

void CMemoDialog::setStartToNow(const platform::LocalTime& now) {
    const NewMemoTimes times = newMemoTimes(now);
    start_->setDate(dateOf(times.start));
    end_->setDate(dateOf(times.end));
    alarm_->setTime(QTime(times.hour, times.minute));
}

// Only the label is cleared; fill_ stays, and choosing the card again reads it anew. A new memo's
// dates and alarm are reset to the clock of the storage chosen, replacing what the fields hold.
void CMemoDialog::onComputerChosen() {
    usedFree_->clear();
    if (!memo_) setStartToNow(platform::localNow());
}

void CMemoDialog::onCardChosen() {
    WaitCursor wait;
    readCardCount();
    showUsedFree();
    if (!memo_) setStartToNow(cardNow());
}

void CMemoDialog::onCycleChanged(int cycle) {
    const bool enabled = dayBoxesEnabled(cycle);
    for (QCheckBox* box : days_) {
        box->setEnabled(enabled);
        // Unticked as well as disabled, because fields() collects ticks without looking at whether
        // a box is enabled.
        if (!enabled) box->setChecked(false);
    }
}

MemoFields CMemoDialog::fields() const {
    MemoFields f;
    f.card = card_->isChecked();
    f.cycle = cycle_->currentIndex();
    f.start = memoDateOf(start_->date());
    f.end = memoDateOf(end_->date());
    f.hour = alarm_->time().hour();
    f.minute = alarm_->time().minute();
    f.title = title_->text().toStdU16String();
    // The reverse of the constructor's loop: boxes 1 and 3 give 2 + 8 = 10.
    for (int d = 0; d < 7; ++d)
        if (days_[std::size_t(d)]->isChecked()) f.weekdays |= 1u << d;
    return f;
}

void CMemoDialog::warn(unsigned id) {
    if (context_.boxes)
        context_.boxes->show(this, editorText(kStrAppTitle), editorText(id), gui::BoxButtons::Ok,
                             gui::BoxIcon::Warning);
}

// Each return before QDialog::accept leaves the dialog open with its fields as typed, so the user
// can correct them or try again.
void CMemoDialog::accept() {
    const MemoFields f = fields();
    switch (checkMemo(f, memo_ == nullptr, fill_, cardNow())) {
    case MemoCheck::CardFull: warn(kStrCardCalendarFull); return;
    case MemoCheck::Expired: warn(kStrOnceTooEarly); return;
    case MemoCheck::EndBeforeStart: warn(kStrEndBeforeStart); return;
    case MemoCheck::Ok: break;
    }
    // Same storage as at the start: the record is changed in place. A memo that began on the card
    // and is now set to the computer takes the other branch, which adds a new record and leaves
    // memo_ untouched.
    if (memo_ && f.card == startOnCard_) {
        // The card call needs the filled record, so the old values are kept and put back if the
        // write fails; the store then still matches what was there before.
        const MemoEntry former = *memo_;
        fillMemo(*memo_, f);
        if (!write(*memo_, false)) {
            *memo_ = former;
            return;
        }
        result_ = memo_;
    } else {
        MemoEntry record{};
        fillMemo(record, f);
        // Only a record that was written, or needs no writing, reaches the store.
        if (!write(record, true)) return;
        try {
            result_ = context_.store->addMemo(record);
        } catch (const std::bad_alloc&) {
            warn(kStrOutOfResources);
            return;
        }
    }
    QDialog::accept();
}

bool CMemoDialog::write(MemoEntry& record, bool isNew) {
    // A record on the computer needs no card call.
    if (record.location == kStorageComputer) return true;
    // No warning of its own here, since cardAnswers has already shown one.
    if (!context_.cardAnswers()) return false;
    IMemo* memo = context_.memo;
    const bool written = memo && context_.onCard([&] {
        return memo->selectStorage(kStoragePhoneMemory) &&
               (isNew ? memo->addEntry(&record) : memo->modifyEntry(&record));
    });
    if (written) return true;
    warn(isNew ? kStrAddFailed : kStrModifyFailed);
    // Asked again only for its message: if the link was lost during the write, the user is told
    // that too. The result does not matter, as the write has failed either way.
    context_.cardAnswers();
    return false;
}

}  // namespace korven::browser
