/*
 * Brings the memos of the computer and the card to the same set by adding what one side lacks; it
 * deletes none. syncMemos reloads the card's memos, sorts the store's memos into two working
 * lists, pairs off those that match and copies the rest, first to the card and then to the
 * computer. A stop in the first half skips the second.
 */
#include "transfer/MemoSync.h"

#include <algorithm>
#include <vector>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

namespace korven::transfer {

namespace {

using Memos = std::vector<const MemoEntry*>;

Memos::iterator findMatch(Memos& list, const MemoEntry& memo) {
    return std::find_if(list.begin(), list.end(), [&](const MemoEntry* other) { return memosMatch(memo, *other); });
}

// The card's memos read again into the store, without the download's own
// completion message.
work::Task<void> reloadCardMemos(const TransferContext& c) {
    // Lives in this task's frame, so it stays valid until the awaited download has ended.
    store::CardDownloads downloads(c.store, c.card, c.ui, c.modules);
    downloads.setTextLookup(c.texts);
    downloads.setQuiet(true);
    co_await downloads.downloadMemos();
}

}  // namespace

// Start, end, cycle and the memo's storage play no part. Two memos that differ just there count as
// the same, and neither is brought up to date with the other.
bool memosMatch(const MemoEntry& a, const MemoEntry& b) {
    return a.alarmYear == b.alarmYear && a.alarmMonth == b.alarmMonth && a.alarmDay == b.alarmDay &&
           a.alarmHour == b.alarmHour && a.alarmMinute == b.alarmMinute &&
           store::textOf(a.title) == store::textOf(b.title);
}

work::Task<TransferResult> syncMemos(TransferContext c) {
    TransferResult r;
    if (!c.card.isDeviceReady()) co_return r;  // the check said why
    // Must come before the lists are built, since they hold pointers to the memos the store has
    // after the reload.
    co_await reloadCardMemos(c);
    int used = 0, total = 0;
    IMemo* memo = c.modules.memo;
    if (!memo ||
        !co_await c.onCard([&] { return memo->selectStorage(kStoragePhoneMemory) && memo->read(&used, &total); })) {
        c.show(kTextDeleteFailed);
        co_return r;
    }
    r.ran = true;
    // The pointers are still used after addMemo, so adding a memo must not move those already in
    // the store.
    Memos computer, card;
    for (int i = 0; i < c.store.memoCount(); ++i) {
        const MemoEntry* m = c.store.memo(i);
        (m->location == kStorageComputer ? computer : card).push_back(m);
    }
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, int(computer.size()));
    // Computer to card. The working list loses each memo that is matched or
    // copied; the store gains only after a write the card confirmed.
    const Memos toCard = computer;
    // Walks a copy because the body erases from computer.
    for (std::size_t n = 0; n < toCard.size() && !r.stopped; ++n) {
        c.ui.progress(platform::kProgressStep, int(n) + 1);
        const MemoEntry& source = *toCard[n];
        if (auto match = findMatch(card, source); match != card.end()) {
            // Each card memo pairs with one computer memo. If the computer holds two alike and the
            // card one, the second is written to the card.
            card.erase(match);
            computer.erase(std::find(computer.begin(), computer.end(), &source));
            continue;
        }
        // Set ahead of the checks and cleared after the write succeeded, so each break in between
        // leaves the run marked as stopped.
        r.stopped = true;
        // Asked just when a memo has to be written, so a full card that already holds every memo
        // still passes.
        if (used >= total) {
            c.show(kTextSyncFull);
            break;
        }
        if (!c.card.isDeviceReady()) {
            r.cardLost = true;
            c.show(kTextDeleteFailed);
            break;
        }
        MemoEntry copy = source;
        copy.location = kStoragePhoneMemory;
        if (!co_await c.onCard([&] { return memo->addEntry(&copy) != 0; })) {
            c.show(kTextDeleteFailed);
            break;
        }
        r.stopped = false;
        c.store.addMemo(copy);
        computer.erase(std::find(computer.begin(), computer.end(), &source));
        ++used;
        ++r.written;
    }
    // Card to computer: what the computer does not hold yet.
    if (!r.stopped) {
        // Also a copy, as the body erases from card. With A and B on the computer and B and C on
        // the card, A goes to the card, C comes here, and written ends at 2.
        for (const MemoEntry* m : Memos(card)) {
            if (findMatch(computer, *m) != computer.end()) continue;
            MemoEntry copy = *m;
            copy.location = kStorageComputer;
            c.store.addMemo(copy);
            card.erase(std::find(card.begin(), card.end(), m));
            ++r.written;
        }
    }
    c.ui.progress(platform::kProgressEnd, 0);
    if (!r.stopped && computer.empty() && card.empty()) c.show(kTextSyncDone, {}, store::MessageIcon::None);
    const std::uint32_t current = c.ui.currentCategory();
    // The range test comes first, so categoryKind is not asked about a code past the last one.
    const bool memoCategory = current <= store::kLastCategoryCode && store::categoryKind(current) == store::kKindMemos;
    if (r.stopped || memoCategory) c.ui.setModified();
    if (memoCategory) c.ui.updateViews(store::kHintSelectCategory, current);
    c.ui.setBusy(false);
    co_return r;
}

}  // namespace korven::transfer
