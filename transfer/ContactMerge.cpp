/*
 * Carries out the merge plan of a contact group and can reverse it. mergeContacts gets the plan
 * from the store, changes the kept entry through rewrite and leaves the removals to deleteRecords,
 * noting each result in a MergeUndo. undoMerge works from that note: it finds the kept entry by
 * its bytes, restores it, then adds the removed entries again.
 */
#include "transfer/ContactMerge.h"

#include <cstring>

#include "contracts/StorageLocation.h"
#include "store/ContactMerge.h"
#include "store/InfoStore.h"
#include "transfer/Deletion.h"
#include "transfer/EntryCopy.h"

namespace korven::transfer {
namespace {

// Compares whole records byte by byte, also what lies behind the end of a text, so two entries
// that merely read alike can differ here.
bool sameRecord(const PhonebookEntry& a, const PhonebookEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The entry's new fields, on the card first when it is a card's.
work::Task<bool> rewrite(const TransferContext& c, PhonebookEntry& stored, PhonebookEntry fields) {
    if (stored.location != kStorageComputer) {
        IPhonebook* pb = c.modules.phonebook;
        // modifyEntry works on this task's own copy, so stored keeps its old fields until the card
        // has confirmed the change.
        const bool written = pb && c.card.isDeviceReady() && co_await c.onCard([&] {
            return pb->selectStorage(fields.location) && pb->modifyEntry(&fields);
        });
        if (!written) {
            c.show(kTextChangePhonebookFailed);
            co_return false;
        }
    }
    stored = fields;  // the name stays: so does its place in the sorted phonebook
    c.ui.setModified();
    co_return true;
}

}  // namespace

work::Task<MergeResult> mergeContacts(TransferContext c, std::vector<PhonebookEntry*> group) {
    MergeResult r;
    const std::vector<const PhonebookEntry*> entries(group.begin(), group.end());
    const store::ContactMergePlan plan = store::planContactMerge(entries);
    // Comes before plan.kept is used as an index, which an empty group would not have.
    if (group.empty() || plan.removed.empty()) co_return r;
    PhonebookEntry* kept = group[plan.kept];
    r.undo.keptBefore = *kept;
    if (!sameRecord(*kept, plan.merged) && !co_await rewrite(c, *kept, plan.merged)) {
        r.cardLost = !c.card.isDeviceReady();
        co_return r;
    }
    // Taken from the stored entry, not from the plan: modifyEntry gets a writable record, and
    // undoMerge needs the exact bytes now in the store.
    r.undo.keptAfter = *kept;
    std::vector<RecordToDelete> records;
    for (std::size_t i : plan.removed) {
        r.undo.removed.push_back(*group[i]);
        records.push_back({group[i], nullptr, {}, -1});
    }
    const DeletionResult deleted = co_await deleteRecords(c, records);
    // Both lists have the same order and deletion stops at the first failure: if the second of
    // three is refused, deleted is 1 and the first copy stays.
    r.undo.removed.resize(std::size_t(deleted.deleted));  // what is still there needs no putting back
    r.merged = !deleted.failed;
    r.cardLost = deleted.failed && !c.card.isDeviceReady();
    c.finish();
    co_return r;
}

work::Task<TransferResult> undoMerge(TransferContext c, MergeUndo undo) {
    TransferResult r;
    r.ran = true;
    // The kept entry, found by what the merge made of it.
    for (int i = 0; i < c.store.entryCount(); ++i) {
        PhonebookEntry* e = c.store.entry(i);
        // A merge that left the kept entry unchanged has nothing to restore, so then no entry
        // matches.
        if (!sameRecord(*e, undo.keptAfter) || sameRecord(undo.keptAfter, undo.keptBefore)) continue;
        if (!co_await rewrite(c, *e, undo.keptBefore)) {
            r.stopped = true;
            r.cardLost = !c.card.isDeviceReady();
            co_return r;
        }
        break;
    }
    IPhonebook* pb = c.modules.phonebook;
    for (PhonebookEntry& e : undo.removed) {
        if (e.location != kStorageComputer) {
            // Selected anew for each entry, as the removed ones may come from different storages.
            const bool selected = pb && co_await c.onCard([&] { return pb->selectStorage(e.location) != 0; });
            const WriteOutcome written = selected ? co_await writeToCard(c, e) : WriteOutcome::Refused;
            if (written != WriteOutcome::Written) {
                if (written == WriteOutcome::Refused) c.show(kTextChangePhonebookFailed);
                r.stopped = true;
                r.cardLost = written == WriteOutcome::CardLost;
                break;
            }
            // Balances the count deleteOne took off for a card entry; computer entries are not
            // counted there either.
            if (GroupRecord* g = c.store.findGroupById(e.groupId)) ++g->memberCount;
        }
        c.store.addEntry(e);
        ++r.written;
    }
    c.finish();
    co_return r;
}

}  // namespace korven::transfer
