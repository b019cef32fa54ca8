/*
 * Lists groups of phonebook entries that look like duplicates, previews the merge of the selected
 * group and closes with a recorded choice; it changes no entry itself. Three numberings meet here:
 * a list row is an index into found_, a group's members are indexes into entries_, and a merge
 * plan's removed and left are indexes into the vector chosenGroup returns. entries_ holds pointers
 * to the store's entries, so these must stay in place while the dialog or a group taken from it is
 * in use.
 */
#include "browser/DuplicatesDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/rules/ListRows.h"
#include "resources/StringTable.h"
#include "resources/rows/storeFilesIds.h"
#include "store/ContactMerge.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

namespace korven::browser {
namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// Each argument takes the first "%s" still left, in order: "%s (%s)" with Li and 2 becomes "Li
// (2)". Surplus arguments are dropped, and a placeholder without an argument stays in the text.
QString filled(unsigned id, std::initializer_list<QString> args) {
    QString out = text(id);
    for (const QString& a : args)
        if (const qsizetype at = out.indexOf(QStringLiteral("%s")); at >= 0) out.replace(at, 2, a);
    return out;
}

// "SIM卡1  Zhang Wei  13800138000  010..." : where the entry is and what it holds.
QString entryLine(const PhonebookEntry& e) {
    QStringList parts{
        QString::fromStdU16String(storageName(e.location, [](unsigned id) { return resources::string(id); }))};
    for (std::u16string_view f : {store::textOf(e.name), store::textOf(e.mobile), store::textOf(e.office),
                                  store::textOf(e.home), store::textOf(e.fax), store::textOf(e.email)})
        if (!f.empty()) parts << QString::fromStdU16String(std::u16string(f));
    // The two leading spaces set the entry in under its heading in the preview; empty fields leave
    // no gap.
    return QStringLiteral("  ") + parts.join(QStringLiteral("  "));
}

}  // namespace

CDuplicatesDialog::CDuplicatesDialog(const store::CInfoStore& store, bool canUndo, QWidget* parent) : QDialog(parent) {
    setWindowTitle(text(resources::kStoreDuplicatesTitle));
    // Filled before the search, whose results refer to entries by their position here; the order
    // must not change afterwards.
    for (int i = 0; i < store.entryCount(); ++i) entries_.push_back(store.entry(i));
    found_ = store::findDuplicateContacts(entries_);

    list_ = new QListWidget(this);
    // One row per group, in the order of found_. chosenGroup relies on this, so sorting or
    // filtering the list would pair rows with the wrong groups.
    for (const store::DuplicateGroup& g : found_) {
        // The group goes by its first member's name, so a group must have at least one member.
        const PhonebookEntry& first = *entries_[g.members.front()];
        list_->addItem(filled(
            resources::kStoreDuplicateGroup,
            {QString::fromStdU16String(std::u16string(store::textOf(first.name))), QString::number(g.members.size()),
             text(g.reason == store::DuplicateReason::SameName ? resources::kStoreReasonName
                                                               : resources::kStoreReasonNumbers)}));
    }
    preview_ = new QPlainTextEdit(this);
    preview_->setReadOnly(true);
    merge_ = new QPushButton(text(resources::kStoreMergeButton), this);
    undo_ = new QPushButton(text(resources::kStoreUndoMergeButton), this);
    auto* close = new QPushButton(text(resources::kStoreCloseButton), this);
    undo_->setEnabled(canUndo);
    // Off until showPreview has a plan that removes something.
    merge_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(merge_);
    buttons->addWidget(undo_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(preview_);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(list_, &QListWidget::currentRowChanged, this, [this] { showPreview(); });
    connect(merge_, &QPushButton::clicked, this, [this] { choose(Choice::Merge); });
    connect(undo_, &QPushButton::clicked, this, [this] { choose(Choice::Undo); });
    connect(close, &QPushButton::clicked, this, [this] { choose(Choice::Close); });
    // Row 0 is selected after the connects above, so the first preview comes through the row
    // signal. With nothing found no row is ever current, and the notice stays.
    if (found_.empty()) preview_->setPlainText(text(resources::kStoreNoDuplicates));
    else list_->setCurrentRow(0);
}

std::vector<const PhonebookEntry*> CDuplicatesDialog::chosenGroup() const {
    std::vector<const PhonebookEntry*> group;
    const int row = list_->currentRow();
    // The list reports row -1 when nothing is selected; the caller then gets an empty group.
    if (row < 0 || std::size_t(row) >= found_.size()) return group;
    for (std::size_t i : found_[std::size_t(row)].members) group.push_back(entries_[i]);
    return group;
}

void CDuplicatesDialog::showPreview() {
    const std::vector<const PhonebookEntry*> group = chosenGroup();
    // Switched off first, so the early return cannot leave it on from the row before.
    merge_->setEnabled(false);
    if (group.empty()) return;
    // Planned anew for each row from the entries as they are now.
    const store::ContactMergePlan plan = store::planContactMerge(group);
    QStringList lines{text(resources::kStoreMergeKept), entryLine(plan.merged)};
    if (!plan.removed.empty()) lines << text(resources::kStoreMergeRemoved);
    // The index counts within group, not entries_: if the group holds entries 4, 9 and 12, a
    // removed index of 1 means entry 9.
    for (std::size_t i : plan.removed) lines << entryLine(*group[i]);
    if (!plan.left.empty()) lines << text(resources::kStoreMergeLeft);
    for (std::size_t i : plan.left) lines << entryLine(*group[i]);
    preview_->setPlainText(lines.join(u'\n'));
    // A plan may leave the other entries where they are; the preview then lists them under their
    // heading, but there is nothing to merge.
    merge_->setEnabled(!plan.removed.empty());
}

void CDuplicatesDialog::choose(Choice choice) {
    // Merge and Undo both accept, so the caller needs this value to tell them apart.
    choice_ = choice;
    if (choice == Choice::Close) reject();
    else accept();
}

}  // namespace korven::browser
