/*
 * Deletes phonebook entries, memos and messages, one after another. deleteRecords notes which
 * records the store holds, passes over the others, and gives each remaining one to deleteOne,
 * which picks the branch by the pointer that is set and sends messages on to deleteMessage. A
 * false from either ends the run, and the records after it are not touched.
 */
#include "transfer/Deletion.h"

#include <unordered_set>

#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "contracts/ISms.h"
#include "contracts/StorageLocation.h"
#include "store/InfoStore.h"

namespace korven::transfer {
namespace {

// What the store holds now, so that a record chosen before a reload is
// recognised as gone rather than touched.
struct LiveRecords {
    explicit LiveRecords(const store::CInfoStore& s) {
        for (int i = 0; i < s.entryCount(); ++i) records.insert(s.entry(i));
        for (int i = 0; i < s.memoCount(); ++i) records.insert(s.memo(i));
        for (int i = 0; i < s.messageCount(); ++i) records.insert(s.message(i));
    }
    // Looks up addresses without following them, so a pointer to a record that is gone can still
    // be asked about. A message counts as held when each of its parts is; one without parts does
    // not.
    bool holds(const RecordToDelete& r) const {
        if (r.entry) return records.contains(r.entry);
        if (r.memo) return records.contains(r.memo);
        if (r.messageParts.empty()) return false;
        for (const StoredMessage* part : r.messageParts)
            if (!records.contains(part)) return false;
        return true;
    }
    std::unordered_set<const void*> records;
};

work::Task<bool> deleteMessage(const TransferContext& c, const RecordToDelete& r) {
    if (r.smsStorage >= 0) {
        ISms* sms = c.modules.sms;
        if (!sms || !c.card.isConnected()) co_return false;
        // As the download does: with several SIMs the card lists the active one.
        const int sim = r.smsStorage;
        // SIM 1 is selected when the card has more than one SIM, SIM 2 and up in any case, both
        // just with MMI version 2. Storage 0 needs no SIM selection.
        const bool selectSim = sim >= 1 && c.card.mmiVersion() == 2 && (sim > 1 || c.card.simCount() > 1);
        const bool deleted = co_await c.onCard([&] {
            if (selectSim && !sms->selectActiveSim(sim)) return false;
            if (!sms->selectStorage(r.smsStorage)) return false;
            for (const StoredMessage* part : r.messageParts)
                if (!sms->deleteOne(int(part->record.index))) return false;
            return true;
        });
        // One part the card refuses keeps the whole message in the store.
        if (!deleted) co_return false;
    }
    for (const StoredMessage* part : r.messageParts) c.store.removeMessage(part);
    co_return true;
}

// Takes references across its waits; they hold because deleteRecords owns the context and the list
// and waits for this task.
work::Task<bool> deleteOne(const TransferContext& c, const RecordToDelete& r) {
    store::CInfoStore& s = c.store;
    if (PhonebookEntry* e = r.entry) {
        if (e->location != kStorageComputer) {
            IPhonebook* pb = c.modules.phonebook;
            if (!pb || !co_await c.onCard([&] { return pb->deleteEntry(e) != 0; })) co_return false;
            // Must run before removeEntry, since it reads the entry's group. The test for a
            // positive count keeps it from passing below zero.
            if (s.groupCount() > 0)
                if (GroupRecord* g = s.findGroupById(e->groupId); g && g->memberCount > 0) --g->memberCount;
        }
        c.ui.setModified();
        s.removeEntry(e);
        co_return true;
    }
    if (MemoEntry* m = r.memo) {
        if (m->location != kStorageComputer) {
            IMemo* memo = c.modules.memo;
            if (!c.card.isDeviceReady() || !memo || !co_await c.onCard([&] { return memo->deleteEntry(m) != 0; }))
                co_return false;
        }
        s.removeMemo(m);
        co_return true;
    }
    const bool deleted = co_await deleteMessage(c, r);
    if (deleted) c.ui.setModified();
    co_return deleted;
}

}  // namespace

work::Task<DeletionResult> deleteRecords(TransferContext c, std::vector<RecordToDelete> records) {
    DeletionResult result;
    // Filled once and not updated as records are deleted, so the list must name each record once.
    const LiveRecords live(c.store);
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, int(records.size()));
    for (const RecordToDelete& r : records) {
        // Counts deletions, not list places: with five records of which the second is gone, the
        // last step shown is 4.
        c.ui.progress(platform::kProgressStep, result.deleted + 1);
        // A record that is gone is no failure and does not add to deleted.
        if (!live.holds(r)) continue;
        if (!co_await deleteOne(c, r)) {
            result.failed = true;
            c.show(kTextDeleteFailed);
            break;
        }
        ++result.deleted;
    }
    c.ui.progress(platform::kProgressEnd, 0);
    // Needed for memos, whose branch in deleteOne does not set this itself.
    c.ui.setModified();
    c.ui.setBusy(false);
    co_return result;
}

}  // namespace korven::transfer
