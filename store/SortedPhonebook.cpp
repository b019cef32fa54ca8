#include "store/SortedPhonebook.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include "store/FixedText.h"
#include "store/NameKey.h"

namespace korven::store {

bool SortedPhonebook::less(Slot a, Slot b) const {
    const Key& x = keys_[a];
    const Key& y = keys_[b];
    if (x.head != y.head) return x.head < y.head;
    return tail(x) < tail(y);
}

void SortedPhonebook::setKey(Slot s) {
    const std::u16string key = sortKey(textOf(record(s).name));
    Key k;
    k.live = true;
    // Keys hold no NUL, so a shorter key's zero padding orders it first.
    for (std::size_t i = 0; i < 4; ++i) k.head = (k.head << 16) | (i < key.size() ? key[i] : 0);
    if (key.size() > 4) {
        k.tailAt = std::uint32_t(tails_.size());
        k.tailLength = std::uint16_t(key.size() - 4);
        tails_.insert(tails_.end(), key.begin() + 4, key.end());
    }
    keys_[s] = k;
}

void SortedPhonebook::FreeChunk::operator()(PhonebookEntry* chunk) const { std::free(chunk); }

SortedPhonebook::Chunk SortedPhonebook::newChunk() {
    void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!memory) throw std::bad_alloc();
    // A hint: where the kernel gives no huge pages, small ones do as before.
    ::madvise(memory, kChunkBytes, MADV_HUGEPAGE);
    return Chunk(static_cast<PhonebookEntry*>(memory));
}

PhonebookEntry* SortedPhonebook::insert(const PhonebookEntry& entry) {
    Slot s;
    if (!free_.empty()) {
        s = free_.back();
        free_.pop_back();
    } else {
        s = Slot(keys_.size());
        if (s % kChunkEntries == 0) chunks_.push_back(newChunk());
        keys_.emplace_back();
    }
    record(s) = entry;
    setKey(s);
    pending_.push_back(s);
    return &record(s);
}

std::optional<SortedPhonebook::Slot> SortedPhonebook::slotOf(const PhonebookEntry* entry) const {
    std::less<const PhonebookEntry*> before;
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        const PhonebookEntry* first = chunks_[c].get();
        if (before(entry, first) || !before(entry, first + kChunkEntries)) continue;
        const Slot s = Slot(c * kChunkEntries + std::size_t(entry - first));
        if (s < keys_.size() && keys_[s].live) return s;
        return std::nullopt;
    }
    return std::nullopt;
}

void SortedPhonebook::unlink(Slot s) {
    if (auto it = std::find(pending_.begin(), pending_.end(), s); it != pending_.end()) {
        pending_.erase(it);
        return;
    }
    // Among the entries of an equal key.
    auto [first, last] = std::equal_range(order_.begin(), order_.end(), s, [this](Slot a, Slot b) { return less(a, b); });
    order_.erase(std::find(first, last, s));
}

void SortedPhonebook::release(Slot s) {
    deadTail_ += keys_[s].tailLength;
    keys_[s].live = false;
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
    deadTail_ += keys_[*s].tailLength;
    setKey(*s);
    pending_.push_back(*s);
    compactTails();
    return true;
}

std::size_t SortedPhonebook::removeIf(const std::function<bool(const PhonebookEntry&)>& drop) {
    std::size_t removed = 0;
    for (std::vector<Slot>* list : {&order_, &pending_}) {
        auto keep = std::remove_if(list->begin(), list->end(), [&](Slot s) {
            if (!drop(record(s))) return false;
            release(s);
            return true;
        });
        removed += std::size_t(list->end() - keep);
        list->erase(keep, list->end());
    }
    compactTails();
    return removed;
}

void SortedPhonebook::clear() {
    chunks_.clear();
    keys_.clear();
    tails_.clear();
    deadTail_ = 0;
    free_.clear();
    order_.clear();
    pending_.clear();
}

void SortedPhonebook::settle() const {
    if (pending_.empty()) return;
    auto byKey = [this](Slot a, Slot b) { return less(a, b); };
    std::stable_sort(pending_.begin(), pending_.end(), byKey);
    const std::size_t before = order_.size();
    order_.insert(order_.end(), pending_.begin(), pending_.end());
    // Stable: entries already placed stay before new ones of an equal key.
    std::inplace_merge(order_.begin(), order_.begin() + std::ptrdiff_t(before), order_.end(), byKey);
    pending_.clear();
}

void SortedPhonebook::compactTails() {
    // Key text of removed and renamed entries piles up; rewrite it once it
    // is most of the store.
    if (deadTail_ < 4096 || deadTail_ * 2 < tails_.size()) return;
    std::vector<char16_t> kept;
    kept.reserve(tails_.size() - deadTail_);
    for (Key& k : keys_) {
        if (!k.live || k.tailLength == 0) continue;
        const std::u16string_view t = tail(k);
        k.tailAt = std::uint32_t(kept.size());
        kept.insert(kept.end(), t.begin(), t.end());
    }
    tails_ = std::move(kept);
    deadTail_ = 0;
}

PhonebookEntry* SortedPhonebook::at(std::size_t i) const {
    if (i >= size()) return nullptr;
    settle();
    return &record(order_[i]);
}

void SortedPhonebook::forEach(const std::function<void(const PhonebookEntry&)>& visit) const {
    for (Slot s : order_) visit(record(s));
    for (Slot s : pending_) visit(record(s));
}

} // namespace korven::store
