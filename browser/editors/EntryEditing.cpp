/*
 * Answers the New and Edit commands by running a modal dialog and, after OK, bringing the
 * document's state into line with the result. The phonebook commands first pass through
 * groupsReady, which may put the command off, start a load and run the same command again
 * afterwards. Each dialog gets a fresh EditorContext taken from the document's environment. After
 * OK the list is refilled and the document marked modified; for phonebook entries the group counts
 * are adjusted and the category views told to rebuild.
 */
#include "browser/editors/EntryEditing.h"

#include <utility>

#include <QPointer>

#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/editors/EditorContext.h"
#include "browser/editors/MemoDialog.h"
#include "browser/editors/PhonebookEntryDialog.h"
#include "browser/rules/InfoCommands.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "store/CategoryTable.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

namespace korven::browser {

using namespace korven::resources;
using namespace korven::store;

EntryEditing::EntryEditing(CInfoListView& list, CSMSDoc& doc) : QObject(&list), list_(list), doc_(doc) {
    gui::CCommandRouter& r = doc_.commands();
    // A rule can only narrow what the router already allows, and a command for which
    // infoCommandEnabled gives no answer is disabled.
    auto rule = [this](unsigned id) {
        return [this, id](gui::CommandState& s) {
            s.enabled = s.enabled && infoCommandEnabled(id, list_.state()).value_or(false);
        };
    };
    r.setHandler(
        kCmdNewEntry, [this] { newEntry(); }, rule(kCmdNewEntry));
    r.setHandler(
        kCmdNewPhonebookEntry, [this] { newPhonebookEntry(0); }, rule(kCmdNewPhonebookEntry));
    r.setHandler(
        kCmdNewMemo, [this] { newMemo(false); }, rule(kCmdNewMemo));
    r.setHandler(
        kCmdEdit, [this] { edit(); }, rule(kCmdEdit));
}

// The environment's callbacks are optional: without them the mask is 0, and the name limit and
// clock offset keep the defaults of EditorContext.
EditorContext EntryEditing::context() const {
    const InfoEnvironment& env = doc_.env();
    EditorContext c;
    c.store = env.store;
    c.card = env.card;
    c.phonebook = env.modules.phonebook;
    c.memo = env.modules.memo;
    c.runner = env.modules.runner;
    c.boxes = env.boxes;
    c.simMask = env.simMask ? env.simMask() : 0;
    if (env.nameLimit) c.nameLimit = env.nameLimit();
    if (env.clockOffset) c.clockOffset = env.clockOffset();
    return c;
}

bool EntryEditing::groupsReady(unsigned loadWhenNone, std::function<void()> then) {
    // Clearing the flag here ends the second pass at once, so a load that brings no groups still
    // lets the editor open instead of loading again without end. With no groups and no ready card,
    // the editor opens without them.
    if (std::exchange(groupsAsked_, false) || doc_.store().groupCount() > 0 || !doc_.cardReady()) return true;
    // The editor opens once the card's groups are in, never over the load.
    groupsAsked_ = true;
    doc_.commands().dispatch(loadWhenNone);
    // The window may close while the load runs; the list owns this object, so the pointer is
    // checked before the command runs again.
    QPointer<EntryEditing> self(this);
    doc_.operations().whenIdle([self, then = std::move(then)] {
        if (self) then();
    });
    return false;
}

std::vector<std::u16string> EntryEditing::groupNames() const {
    const CInfoStore& s = doc_.store();
    std::vector<std::u16string> names;
    names.reserve(std::size_t(s.groupCount()));
    for (int i = 0; i < s.groupCount(); ++i) names.emplace_back(textOf(s.group(i)->name));
    return names;
}

// In a category that is neither phonebook nor memos nothing happens.
void EntryEditing::newEntry() {
    const std::uint32_t code = list_.category();
    if (categoryKind(code) == kKindPhonebook) newPhonebookEntry(newEntryStorageIndex(code));
    else if (categoryKind(code) == kKindMemos) newMemo(newMemoOnCard(code));
}

void EntryEditing::afterPhonebookChange() {
    // The nodes are refreshed first, so that views told to rebuild find the new counts.
    doc_.store().refreshGroupNodes();
    doc_.updateAllViews(&list_, kHintRebuildCategories, nullptr);
}

void EntryEditing::newPhonebookEntry(int storageIndex) {
    // When the load has to run first, this call ends here and the lambda repeats it with the same
    // storage index.
    if (!groupsReady(kCmdLoadPhonebook, [this, storageIndex] { newPhonebookEntry(storageIndex); })) return;
    const std::vector<std::u16string> names = groupNames();
    CPhonebookEntryDialog dialog(context(), nullptr, names, storageIndex, &list_);
    if (dialog.exec() == QDialog::Accepted) {
        doc_.setModified();
        const std::uint32_t code = list_.category();
        if (categoryKind(code) == kKindPhonebook) list_.fill(code);
        const PhonebookEntry* e = dialog.record();
        // An entry stored on the computer is not counted in a group, and without known groups
        // there is no count to raise.
        if (!names.empty() && e && e->location != kStorageComputer) {
            if (GroupRecord* g = doc_.store().findGroupById(e->groupId)) ++g->memberCount;
            afterPhonebookChange();
        }
        list_.setCaption(code);
    }
    list_.setFocus();
}

void EntryEditing::newMemo(bool onCard) {
    CMemoDialog dialog(context(), nullptr, onCard, &list_);
    if (dialog.exec() != QDialog::Accepted) return;
    doc_.setModified();
    const std::uint32_t code = list_.category();
    // A new memo is listed at once only if the list is showing a memo category.
    if (categoryKind(code) == kKindMemos) {
        list_.fill(code);
        list_.setCaption(code);
    }
}

void EntryEditing::edit() {
    const ListRow* row = list_.listModel().rowAt(list_.currentIndex().row());
    if (!row) return;
    const std::uint32_t code = list_.category();
    // When groupsReady puts the command off, edit starts over from the current row, so no row or
    // entry pointer is carried across the load.
    if (PhonebookEntry* e = row->entry) {
        // Loading the phonebook replaces the card's entries: only an entry
        // on the computer outlives it, so for a card entry only the groups
        // are loaded and its record stays where it is.
        if (!groupsReady(e->location == kStorageComputer ? kCmdLoadPhonebook : kCmdLoadGroups, [this] { edit(); }))
            return;
        const std::vector<std::u16string> names = groupNames();
        // Kept before the dialog runs, because it may change the entry in place.
        const std::uint32_t formerGroup = e->groupId;
        CPhonebookEntryDialog dialog(context(), e, names, 0, &list_);
        if (dialog.exec() == QDialog::Accepted) {
            list_.fill(code);
            doc_.setModified();
            const PhonebookEntry* edited = dialog.record();
            // An entry moved from group 2 to group 5 takes one from the first and adds one to the
            // second; the former count is not taken below 0. Entries outside the phone memory
            // leave the counts alone.
            if (edited == e && e->groupId != formerGroup && e->location == kStoragePhoneMemory) {
                CInfoStore& s = doc_.store();
                if (GroupRecord* old = s.findGroupById(formerGroup); old && old->memberCount > 0) --old->memberCount;
                if (GroupRecord* now = s.findGroupById(e->groupId)) ++now->memberCount;
                afterPhonebookChange();
            } else if (edited != e && edited && !names.empty() && edited->location != kStorageComputer) {
                // Saved into another storage: a new entry there.
                if (GroupRecord* g = doc_.store().findGroupById(edited->groupId)) ++g->memberCount;
                afterPhonebookChange();
            }
            list_.setCaption(code);
        }
        list_.setFocus();
    } else if (MemoEntry* m = row->memo) {
        // The false has no effect here: an existing memo brings its own storage.
        CMemoDialog dialog(context(), m, false, &list_);
        if (dialog.exec() != QDialog::Accepted) return;
        list_.fill(code);
        doc_.setModified();
        list_.setCaption(code);
    }
}

}  // namespace korven::browser
