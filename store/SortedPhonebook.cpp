/*
 * Keeps phonebook records in fixed slots and sorts slot numbers, not records. A new or renamed
 * entry gets its key at once but waits in pending_ until at() is called, when settle() sorts the
 * waiting slots and merges them into order_. A slot in use is in exactly one of those two lists,
 * and a released one is in free_. Key text beyond the first eight units lies in tails_, where
 * removed text is only counted until compactTails() rewrites the rest. Looking up is const yet may
 * change both lists, so even readers on several threads must take turns.
 */
#include "store/SortedPhonebook.h"

#include <algorithm>

#include "store/FixedText.h"
#include "store/NameKey.h"

namespace korven::store {

bool SortedPhonebook::less(Slot a, Slot b) const {
    const Key& x = key(a);
    const Key& y = key(b);
    if (!(x.head == y.head)) return x.head < y.head;
    // Equal heads with a key shorter than eight units mean two empty tails, so the keys count as
    // equal.
    return tail(x) < tail(y);
}

// Overwrites the old key without counting its tail as dead; a caller replacing a live key must add
// that length to deadTail_ first.
void SortedPhonebook::setKey(Slot s) {
    char16_t key[kSortKeyCapacity];
    const std::size_t n = sortKeyInto(textOf(record(s).name), key);
    Key& k = this->key(s);
    k = Key{};
    k.live = true;
    // Keys hold no NUL, so a shorter key's zero padding orders it first.
    for (std::size_t i = 0; i < 4; ++i) k.head.high = (k.head.high << 16) | (i < n ? key[i] : 0);
    // The key "vip wang" fills the head exactly: "vip " goes into high and "wang" into low, and
    // nothing goes to tails_.
    for (std::size_t i = 4; i < kHeadUnits; ++i) k.head.low = (k.head.low << 16) | (i < n ? key[i] : 0);
    if (n > kHeadUnits) {
        k.tailAt = std::uint32_t(tails_.size());
        k.tailLength = std::uint16_t(n - kHeadUnits);
        tails_.insert(tails_.end(), key + kHeadUnits, key + n);
    }
}

PhonebookEntry* SortedPhonebook::insert(const PhonebookEntry& entry) {
    Slot s;
    if (!free_.empty()) {
        s = free_.back();
        free_.pop_back();
    } else {
        s = Slot(slots_);
        // A multiple of the chunk size means every chunk so far is full, or that there is none
        // yet.
        if (s % kChunkEntries == 0) {
            std::unique_ptr<Chunk, FreeChunk> chunk(static_cast<Chunk*>(allocateHugePageBacked(kHugePageBytes)));
            chunks_.push_back(std::move(chunk));
        }
        ++slots_;
    }
    record(s) = entry;
    setKey(s);
    pending_.push_back(s);
    return &record(s);
}

std::optional<SortedPhonebook::Slot> SortedPhonebook::slotOf(const PhonebookEntry* entry) const {
    // std::less orders pointers into unrelated chunks, for which a plain < promises nothing.
    std::less<const PhonebookEntry*> before;
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        const PhonebookEntry* first = chunks_[c]->records;
        if (before(entry, first) || !before(entry, first + kChunkEntries)) continue;
        const Slot s = Slot(c * kChunkEntries + std::size_t(entry - first));
        // The bound is tested first because keys past slots_ have not been set yet.
        if (s < slots_ && key(s).live) return s;
        return std::nullopt;
    }
    return std::nullopt;
}

// Finds the slot by its stored key, so it must run before setKey() replaces that key. An edited
// name in the record does no harm here, as less() reads keys and not names.
void SortedPhonebook::unlink(Slot s) {
    if (auto pending = std::find(pending_.begin(), pending_.end(), s); pending != pending_.end()) {
        pending_.erase(pending);
        return;
    }
    // Among the entries of an equal key.
    auto [first, last] = std::equal_range(order_.begin(), order_.end(), s, [this](Slot a, Slot b) { return less(a, b); });
    order_.erase(std::find(first, last, s));
}

// The caller takes the slot out of its list; here it only becomes free for the next insert().
void SortedPhonebook::release(Slot s) {
    deadTail_ += key(s).tailLength;
    key(s).live = false;
    free_.push_back(s);
}

bool SortedPhonebook::remove(const PhonebookEntry* entry) {
    const std::optional<Slot> s = slotOf(entry);
    if (!s) return false;
    unlink(*s);
    release(*s);
    compactTails();
    return true;
}

bool SortedPhonebook::reposition(const PhonebookEntry* entry) {
    const std::optional<Slot> s = slotOf(entry);
    if (!s) return false;
    unlink(*s);
    // Counted now, because setKey() resets the length.
    deadTail_ += key(*s).tailLength;
    setKey(*s);
    pending_.push_back(*s);
    compactTails();
    return true;
}

// Erasing keeps the rest in sequence, so order_ stays sorted and no unlink() is needed. The
// callback must not change the phonebook, whose lists are being rewritten around it.
std::size_t SortedPhonebook::removeIf(const std::function<bool(const PhonebookEntry&)>& drop) {
    auto dropSlot = [&](Slot s) {
        if (!drop(record(s))) return false;
        release(s);
        return true;
    };
    std::size_t removed = std::erase_if(order_, dropSlot);
    removed += std::erase_if(pending_, dropSlot);
    compactTails();
    return removed;
}

// Slot numbers point into the chunks, so all lists go with them; every pointer handed out becomes
// invalid.
void SortedPhonebook::clear() {
    chunks_.clear();
    slots_ = 0;
    tails_.clear();
    deadTail_ = 0;
    free_.clear();
    order_.clear();
    pending_.clear();
}

bool SortedPhonebook::sortsBefore(const SortItem& a, const SortItem& b) const {
    if (a.high != b.high) return a.high < b.high;
    // Keys shorter than four units end inside what was compared.
    if ((a.high & 0xFFFF) != 0) {
        const Key& x = key(a.slot);
        const Key& y = key(b.slot);
        if (x.head.low != y.head.low) return x.head.low < y.head.low;
        // A last unit of zero means the key ended within the head and has no tail to compare.
        if ((x.head.low & 0xFFFF) != 0) {
            const std::u16string_view tx = tail(x), ty = tail(y);
            if (tx != ty) return tx < ty;
        }
    }
    return a.added < b.added;
}

void SortedPhonebook::settle() const {
    if (pending_.empty()) return;
    const std::size_t n = pending_.size();
    BigVector<SortItem> items(n);
    for (std::size_t i = 0; i < n; ++i) items[i] = {key(pending_[i]).head.high, pending_[i], std::uint32_t(i)};
    // A total order (the place of adding breaks ties), so an unstable sort
    // gives what a stable one would.
    std::sort(items.begin(), items.end(), [this](const SortItem& a, const SortItem& b) { return sortsBefore(a, b); });
    std::transform(items.begin(), items.end(), pending_.begin(), [](const SortItem& item) { return item.slot; });
    // Gives the sorting memory back before order_ grows and the merge asks for its own buffer.
    items = BigVector<SortItem>();
    if (order_.empty()) {
        order_.swap(pending_);
        return;
    }
    // Marks where two sorted runs meet: with 3 placed and 2 new entries, they are 0 to 2 and 3 to
    // 4.
    const std::size_t before = order_.size();
    order_.insert(order_.end(), pending_.begin(), pending_.end());
    // A card's load is done with: its list need not hold memory until the next.
    pending_ = BigVector<Slot>();
    // Stable: entries already placed stay before new ones of an equal key.
    std::inplace_merge(order_.begin(), order_.begin() + std::ptrdiff_t(before), order_.end(),
                       [this](Slot a, Slot b) { return less(a, b); });
}

void SortedPhonebook::compactTails() {
    // Key text of removed and renamed entries piles up; rewrite it once it
    // is most of the store.
    if (deadTail_ < 4096 || deadTail_ * 2 < tails_.size()) return;
    // With 10,000 units of which 6,000 are dead, the 4,000 live ones are copied over.
    std::vector<char16_t> kept;
    kept.reserve(tails_.size() - deadTail_);
    for (Slot s = 0; s < slots_; ++s) {
        Key& k = key(s);
        if (!k.live || k.tailLength == 0) continue;
        // This view points into the old tails_, which therefore stays untouched until the loop is
        // over.
        const std::u16string_view t = tail(k);
        k.tailAt = std::uint32_t(kept.size());
        kept.insert(kept.end(), t.begin(), t.end());
    }
    tails_ = std::move(kept);
    deadTail_ = 0;
}

PhonebookEntry* SortedPhonebook::at(std::size_t i) const {
    // size() counts waiting entries too, so the range can be checked before settling. A caller
    // that edits the name through the returned pointer must call reposition() afterwards.
    if (i >= size()) return nullptr;
    settle();
    return &record(order_[i]);
}

// Does not settle, so a pass over all entries costs no sorting. The callback must not add or
// remove entries, as that would change the vectors being walked.
void SortedPhonebook::forEach(const std::function<void(const PhonebookEntry&)>& visit) const {
    for (Slot s : order_) visit(record(s));
    for (Slot s : pending_) visit(record(s));
}

} // namespace korven::store
