/*
 * Fills a form from a phonebook entry or starts an empty one, then saves it to the store on the
 * computer and, when a card storage is picked, to the card before that. The constructor builds the
 * widgets, reads the fill and name limit of the card storages on offer, and selects a start
 * storage. Picking a storage refreshes the used/free text, the name limit and the group choice. OK
 * runs the checks, then overwrites the record where it is or creates a new one; the dialog closes
 * only when that write succeeds.
 */
#include "browser/editors/PhonebookEntryDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <new>

#include "browser/editors/EditorTexts.h"
#include "browser/editors/KeyFilter.h"
#include "resources/StringIds.h"
#include "resources/rows/editorsIds.h"
#include "shell/SkinEdit.h"
#include "store/InfoStore.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

constexpr int kNumberLimit = 20;
constexpr int kEmailLimit = 40;

QString qs(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

CPhonebookEntryDialog::CPhonebookEntryDialog(const EditorContext& context, PhonebookEntry* entry,
                                             std::vector<std::u16string> groupNames, int preselected, QWidget* parent)
    : QDialog(parent), context_(context), entry_(entry), groupNames_(std::move(groupNames)) {
    WaitCursor wait;
    // Has to come first: the code below writes into these widgets, and readCardCounts walks the
    // items of the storage list.
    build();
    if (entry_) {
        const EntryFields f = fieldsOf(*entry_);
        name_->setText(qs(f.name));
        mobile_->setText(qs(f.mobile));
        home_->setText(qs(f.home));
        office_->setText(qs(f.office));
        email_->setText(qs(f.email));
        fax_->setText(qs(f.fax));
    }
    int index = 0;
    if (context_.cardAnswersQuietly()) {
        readCardCounts();
        if (entry_) {
            const int own = storageIndexOfFlag(entry_->location).value_or(0);
            // The entry's own storage is selected only if its counts could be read; otherwise the
            // list starts on index 0, the computer.
            if (fills_[std::size_t(own)]) index = own;
        } else if (storage_->findData(preselected) >= 0) {
            index = preselected;
        }
    } else {
        storage_->setEnabled(false);
    }
    // An edited entry starts where it is stored, even when that storage cannot
    // be reached now: saving it elsewhere then makes a new record and leaves
    // the card's one alone.
    startStorage_ = entry_ ? storageIndexOfFlag(entry_->location).value_or(0) : index;
    if (groupNames_.empty()) {
        groupLabel_->setEnabled(false);
        group_->setEnabled(false);
    } else {
        for (const std::u16string& name : groupNames_) group_->addItem(qs(name));
        const int own = entry_ && context_.store ? context_.store->indexOfGroupId(entry_->groupId) : 0;
        group_->setCurrentIndex(own >= 0 ? own : 0);
    }
    // Comes last because applyStorage hands the group selected above to groupChoiceFor as the
    // previous selection.
    chooseStorage(index);
}

void CPhonebookEntryDialog::build() {
    setWindowTitle(editorText(kStrPhonebookTitle));
    auto* grid = new QGridLayout(this);
    auto field = [&](unsigned label, int row, int limit) {
        auto* edit = new shell::CSkinEdit(this);
        edit->setLimit(limit);
        auto* l = new QLabel(editorText(label), this);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
        return std::pair{l, edit};
    };
    name_ = field(kStrLabelName, 0, context_.nameLimit).second;
    mobile_ = field(kStrLabelMobile, 1, kNumberLimit).second;
    home_ = field(kStrLabelHome, 2, kNumberLimit).second;
    office_ = field(kStrLabelOffice, 3, kNumberLimit).second;
    email_ = field(kStrLabelEmail, 4, kEmailLimit).second;
    std::tie(faxLabel_, fax_) = field(kStrLabelFax, 5, kNumberLimit);
    // The fax row is hidden but still in use: the constructor loads the stored fax, fields() hands
    // it back on OK, and checkEntry accepts an entry that has nothing but a fax.
    faxLabel_->hide();
    fax_->hide();
    // Each filter has its edit as parent, so Qt deletes the two together. accept tests the three
    // numbers again through checkEntry; the email gets no second test.
    for (shell::CSkinEdit* number : {mobile_, home_, office_})
        number->installEventFilter(new KeyFilter(numberCharAccepted, number));
    email_->installEventFilter(new KeyFilter(emailCharAccepted, email_));

    groupLabel_ = new QLabel(editorText(kStrLabelGroup), this);
    group_ = new QComboBox(this);
    grid->addWidget(groupLabel_, 6, 0);
    grid->addWidget(group_, 6, 1, 1, 2);

    storage_ = new QComboBox(this);
    const QStringList names = editorTextList(kStrStorageChoices);
    // The item data carries the storage index because rows can differ from it: with only SIM 2
    // present, rows 0, 1, 2 hold the indices 0, 1, 3.
    for (int index : offeredStorageIndices(context_.simMask))
        storage_->addItem(index < names.size() ? names[index] : QString(), index);
    usedFree_ = new QLabel(this);
    usedFree_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(new QLabel(editorText(kStrLabelStorage), this), 7, 0);
    grid->addWidget(storage_, 7, 1);
    grid->addWidget(usedFree_, 7, 2);
    // activated fires for the user's picks but not for setCurrentIndex, so chooseStorage has to
    // call applyStorage itself.
    connect(storage_, &QComboBox::activated, this, [this](int) { applyStorage(currentStorage()); });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(editorText(kStrButtonOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(editorText(kStrButtonCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 8, 0, 1, 3);
}

// A storage that cannot be selected or read stays empty in fills_, which later means no used/free
// text and no test for a full storage.
void CPhonebookEntryDialog::readCardCounts() {
    IPhonebook* pb = context_.phonebook;
    if (!pb) return;
    for (int i = 0; i < storage_->count(); ++i) {
        const int index = storage_->itemData(i).toInt();
        if (!isCardStorageIndex(index)) continue;
        int used = 0;
        int total = 0;
        int limits[3] = {};
        const bool read = context_.onCard([&] {
            if (!pb->selectStorage(storageFlagOfIndex(index)) || !pb->read(&used, &total, 0)) return false;
            // A failed limits call does not spoil the counts. The zero makes the test below skip
            // the limit, and nameLimitOf then gives the general one.
            if (!pb->limits(0, limits)) limits[0] = 0;
            return true;
        });
        if (read) fills_[std::size_t(index)] = StorageFill{used, total};
        if (read && limits[0] > 0) nameLimits_[std::size_t(index)] = limits[0];
    }
}

int CPhonebookEntryDialog::nameLimitOf(int index) const {
    const bool known = index >= 0 && index < kStorageIndexCount && nameLimits_[std::size_t(index)];
    return known ? *nameLimits_[std::size_t(index)] : context_.nameLimit;
}

// Returns false and changes nothing when the storage is not on offer.
bool CPhonebookEntryDialog::chooseStorage(int index) {
    const int item = storage_->findData(index);
    if (item < 0) return false;
    storage_->setCurrentIndex(item);
    applyStorage(index);
    return true;
}

int CPhonebookEntryDialog::currentStorage() const { return storage_->currentData().toInt(); }

std::optional<StorageFill> CPhonebookEntryDialog::fillOf(int index) const {
    return index >= 0 && index < kStorageIndexCount ? fills_[std::size_t(index)] : std::nullopt;
}

void CPhonebookEntryDialog::applyStorage(int index) {
    WaitCursor wait;
    const std::optional<StorageFill> fill = fillOf(index);
    usedFree_->setText(fill ? qs(usedFreeText(resources::string(kStrUsedFree), fill->used, fill->total)) : QString());
    // A SIM takes shorter names than the card's memory.
    name_->setLimit(nameLimitOf(index));
    // Without groups the box stays disabled, as the constructor left it; going on would enable it
    // for the card memory.
    if (groupNames_.empty()) return;
    const GroupChoice choice = groupChoiceFor(index, groupNames_, context_.simCount(), group_->currentIndex());
    // Positions in the rebuilt list stay those of the store's groups, since groupChoiceFor only
    // cuts names off the end. accept relies on this when it looks the group up by position.
    if (index != 0) {
        group_->clear();
        for (const std::u16string& name : choice.names) group_->addItem(qs(name));
    }
    group_->setCurrentIndex(choice.selection);
    group_->setEnabled(choice.enabled);
}

EntryFields CPhonebookEntryDialog::fields() const {
    return {name_->text().toStdU16String(),   mobile_->text().toStdU16String(), home_->text().toStdU16String(),
            office_->text().toStdU16String(), email_->text().toStdU16String(),  fax_->text().toStdU16String()};
}

void CPhonebookEntryDialog::warn(const QString& text, bool syncTitle) {
    if (context_.boxes)
        context_.boxes->show(this, editorText(syncTitle ? kStrInfoSync : kStrAppTitle), text, gui::BoxButtons::Ok,
                             gui::BoxIcon::Warning);
}

void CPhonebookEntryDialog::accept() {
    const EntryFields f = fields();
    const int index = currentStorage();
    // The fill was read when the dialog opened and is not a fresh count. An unknown fill passes
    // this check, and the card's own answer decides.
    const EntryCheck check = checkEntry(f, entry_ == nullptr, index, fillOf(index));
    switch (check) {
    case EntryCheck::BadMobile:
    case EntryCheck::BadHome:
    case EntryCheck::BadOffice: {
        shell::CSkinEdit* bad = check == EntryCheck::BadMobile ? mobile_
                                : check == EntryCheck::BadHome ? home_
                                                               : office_;
        bad->setFocus();
        bad->selectAll();
        warn(editorText(kStrNumberFormatWrong), true);
        return;
    }
    case EntryCheck::CardMemoryFull: warn(editorText(kStrCardPhonebookFull)); return;
    case EntryCheck::SimFull: warn(editorText(kStrSimPhonebookFull)); return;
    case EntryCheck::NoNumber:
        warn(editorText(kStrEnterNumber));
        mobile_->setFocus();
        return;
    case EntryCheck::Ok: break;
    }
    // The limit belongs to the storage picked now, and nameFits halves it for a name with wide
    // characters.
    if (const int limit = nameLimitOf(index); !nameFits(f.name, limit)) {
        name_->setFocus();
        name_->selectAll();
        warn(editorText(kStrNameTooLong).replace(QStringLiteral("%d"), QString::number(limit)));
        return;
    }
    // Id 1 stays when there are no groups, no store or no record at the position. An empty list
    // has position -1, as for the card memory with two groups and two SIMs; it counts as 0, the
    // first group.
    std::uint32_t groupId = 1;
    if (!groupNames_.empty() && context_.store)
        if (const GroupRecord* g = context_.store->group(std::max(group_->currentIndex(), 0))) groupId = g->id;
    const std::uint16_t location = storageFlagOfIndex(index);
    bool done = false;
    if (entry_ && index == startStorage_) {
        // The store's record is changed before the card is asked, because writeInPlace passes that
        // same record to modifyEntry. If the write fails, this copy puts everything back,
        // including a "0" from giveNumberForCard.
        const PhonebookEntry former = *entry_;
        fillEntry(*entry_, f, location, groupId);
        done = writeInPlace(index);
        if (!done) {
            *entry_ = former;
        } else {
            context_.store->repositionEntry(entry_);
            result_ = entry_;
        }
    } else {
        PhonebookEntry record{};
        fillEntry(record, f, location, groupId);
        done = writeNew(record, index);
    }
    if (done) QDialog::accept();
}

bool CPhonebookEntryDialog::writeInPlace(int index) {
    // The computer needs no further write: accept has already changed the store's record.
    if (!isCardStorageIndex(index)) return true;
    if (!context_.cardAnswers()) return false;
    giveNumberForCard(*entry_);
    IPhonebook* pb = context_.phonebook;
    if (pb && context_.onCard([&] { return pb->selectStorage(storageFlagOfIndex(index)) && pb->modifyEntry(entry_); }))
        return true;
    warn(editorText(kStrModifyFailed));
    return false;
}

// The card is written first, so an entry it refuses never gets into the store. record is a copy of
// its own, and a "0" put in for the card goes into the store with it.
bool CPhonebookEntryDialog::writeNew(PhonebookEntry record, int index) {
    if (isCardStorageIndex(index)) {
        if (!context_.cardAnswers()) return false;
        giveNumberForCard(record);
        IPhonebook* pb = context_.phonebook;
        if (!pb ||
            !context_.onCard([&] { return pb->selectStorage(storageFlagOfIndex(index)) && pb->addEntry(&record); })) {
            warn(editorText(kStrAddFailed));
            return false;
        }
    }
    try {
        result_ = context_.store->addEntry(record);
    } catch (const std::bad_alloc&) {
        warn(editorText(kStrOutOfResources));
        return false;
    }
    return true;
}

}  // namespace korven::browser
