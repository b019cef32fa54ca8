/*
 * Turns phonebook entries into copies for another storage and writes them. copyEntries checks the
 * target and its free places, has copiesOf make the records for each source, sends them through
 * writeToCard when the target is on the card, and adds each to the store. The used and total
 * counts read at the start are carried along to notice when the storage is full.
 */
#include "transfer/EntryCopy.h"

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

namespace korven::transfer {

using store::setText;
using store::textOf;

namespace {

// The card storage's texts: its full message and its read failure.
unsigned fullText(std::uint16_t target) { return simSlotOf(target) ? kTextSimPhonebookFull : kTextCardPhonebookFull; }
unsigned readFailedText(std::uint16_t target) {
    return simSlotOf(target) ? kTextReadSimPhonebookFailed : kTextReadCardPhonebookFailed;
}

}  // namespace

work::Task<WriteOutcome> writeToCard(const TransferContext& c, PhonebookEntry& entry) {
    IPhonebook* pb = c.modules.phonebook;
    // At most two tries. A card that is no longer ready ends it after the first, so Refused means
    // the card still answered after both.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (co_await c.onCard([&] { return pb->addEntry(&entry) != 0; })) co_return WriteOutcome::Written;
        if (!c.card.isDeviceReady()) co_return WriteOutcome::CardLost;
    }
    co_return WriteOutcome::Refused;
}

// The qualified name is needed: a plain simSlotOf would find this function and call itself without
// end.
int simSlotOf(std::uint16_t location) { return korven::simSlotOf(location); }

std::uint32_t defaultGroupId(const store::CInfoStore& store) {
    constexpr int kGroupsForDefault = 5;
    return store.groupCount() >= kGroupsForDefault ? store.group(0)->id : 0;
}

std::vector<PhonebookEntry> copiesOf(const PhonebookEntry& source, std::uint16_t target, std::uint32_t groupId) {
    PhonebookEntry copy = source;
    copy.location = target;
    // Fax is not looked at here, so an entry with just a fax number also gets "0" as its mobile
    // number on the computer or the card memory.
    if (textOf(copy.mobile).empty() && textOf(copy.home).empty() && textOf(copy.office).empty())
        setText(copy.mobile, u"0");
    const int sim = simSlotOf(target);
    if (!sim) {
        copy.groupId = groupId;
        return {copy};
    }
    // A SIM keeps a name and one number: one SIM entry per number.
    setText(copy.office, u"");
    setText(copy.home, u"");
    setText(copy.fax, u"");
    setText(copy.email, u"");
    copy.groupId = store::simGroupId(sim);
    std::vector<PhonebookEntry> copies;
    // Reads source, since copy's numbers are blanked above and its mobile may be the "0". A mobile
    // and a fax number give two SIM entries; a fax number alone gives one that holds it.
    for (std::u16string_view number :
         {textOf(source.mobile), textOf(source.home), textOf(source.office), textOf(source.fax)}) {
        if (number.empty()) continue;
        setText(copy.mobile, number);
        copies.push_back(copy);
    }
    // Guarantees at least one record per source, which the test for remaining work in copyEntries
    // relies on.
    if (copies.empty()) copies.push_back(copy);  // its mobile number is "0"
    return copies;
}

work::Task<TransferResult> copyEntries(TransferContext c, std::vector<PhonebookEntry> sources, std::uint16_t target) {
    TransferResult r;
    if (!c.card.isDeviceReady()) co_return r;  // the check said why
    const bool toCard = target != kStorageComputer;
    int used = 0, total = 0;
    if (toCard) {
        IPhonebook* pb = c.modules.phonebook;
        if (!pb || !co_await c.onCard([&] { return pb->selectStorage(target) != 0; })) {
            c.show(kTextSetStorageFailed);
            co_return r;
        }
        if (!co_await c.onCard([&] { return pb->read(&used, &total, 0) != 0; })) {
            c.show(readFailedText(target));
            co_return r;
        }
        // Also stops a storage that reports no places at all, 0 of 0.
        if (used >= total) {
            c.show(fullText(target));
            co_return r;
        }
    }
    r.ran = true;
    c.ui.setBusy(true);
    // Found once for all sources; copiesOf ignores it for a SIM and uses the SIM's own group.
    const std::uint32_t groupId = defaultGroupId(c.store);
    c.ui.progress(platform::kProgressStart, int(sources.size()));
    bool end = false;
    // From here on the loops leave through end or break, not by returning, so the busy state set
    // above is cleared below.
    for (std::size_t n = 0; n < sources.size() && !end; ++n) {
        c.ui.progress(platform::kProgressStep, int(n) + 1);
        std::vector<PhonebookEntry> copies = copiesOf(sources[n], target, groupId);
        for (std::size_t k = 0; k < copies.size() && !end; ++k) {
            PhonebookEntry& copy = copies[k];
            if (toCard) {
                const WriteOutcome outcome = co_await writeToCard(c, copy);
                if (outcome != WriteOutcome::Written) {
                    if (outcome == WriteOutcome::Refused) c.show(kTextChangePhonebookFailed);
                    r.cardLost = outcome == WriteOutcome::CardLost;
                    r.stopped = end = true;
                    break;
                }
                if (GroupRecord* g = c.store.findGroupById(copy.groupId)) ++g->memberCount;
            }
            c.store.addEntry(copy);
            ++r.written;
            // Filling the last place is a stop just when something is left to copy. With two free
            // places and one copy per source, three sources set stopped after the second, while
            // two sources end with the message but without stopped.
            if (toCard && ++used >= total) {
                c.show(fullText(target));
                end = true;
                r.stopped = n + 1 < sources.size() || k + 1 < copies.size();
            }
        }
    }
    c.finish();
    c.store.refreshGroupNodes();
    c.ui.updateViews(store::kHintRebuildCategories, 0);
    c.ui.setBusy(false);
    co_return r;
}

}  // namespace korven::transfer
