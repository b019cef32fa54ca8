#pragma once
// The store's phonebook: entries in name-key order whenever they are looked
// at. The records sit in chunks that never move, so a pointer handed out
// stays valid until its entry is removed; the order is a vector of slot
// numbers over keys computed once per entry. Entries added since the last
// look are sorted among themselves and merged in at the next look, so
// loading a card's phonebook costs one sort, not one insertion each.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "contracts/PhonebookEntry.h"

namespace korven::store {

class SortedPhonebook {
public:
    // Copies the entry in; it goes after every entry with an equal key.
    PhonebookEntry* insert(const PhonebookEntry& entry);
    // Frees the entry; false when it is not held.
    bool remove(const PhonebookEntry* entry);
    // Frees every entry for which drop is true; returns how many.
    std::size_t removeIf(const std::function<bool(const PhonebookEntry&)>& drop);
    void clear();
    // Moves an entry whose name was edited to its new place.
    bool reposition(const PhonebookEntry* entry);

    std::size_t size() const { return order_.size() + pending_.size(); }
    // Entry i in key order, or null when i is out of range.
    PhonebookEntry* at(std::size_t i) const;
    // Every entry, in no particular order.
    void forEach(const std::function<void(const PhonebookEntry&)>& visit) const;

private:
    using Slot = std::uint32_t;
    // The sort key, case-folded: its first four code units packed so that
    // comparing the numbers compares them, the rest in tails_.
    struct Key {
        std::uint64_t head = 0;
        std::uint32_t tailAt = 0;
        std::uint16_t tailLength = 0;
        bool live = false;
    };
    // Records live in chunks of one huge page each: 100,000 entries fault
    // in some fifty pages instead of twenty-four thousand.
    static constexpr std::size_t kChunkBytes = std::size_t(2) << 20;
    static constexpr std::size_t kChunkEntries = kChunkBytes / sizeof(PhonebookEntry);
    struct FreeChunk {
        void operator()(PhonebookEntry* chunk) const;
    };
    using Chunk = std::unique_ptr<PhonebookEntry[], FreeChunk>;
    static Chunk newChunk();

    PhonebookEntry& record(Slot s) const { return chunks_[s / kChunkEntries][s % kChunkEntries]; }
    std::u16string_view tail(const Key& k) const { return {tails_.data() + k.tailAt, k.tailLength}; }
    bool less(Slot a, Slot b) const;
    void setKey(Slot s);
    std::optional<Slot> slotOf(const PhonebookEntry* entry) const;
    // Takes the slot out of the order (or the pending list).
    void unlink(Slot s);
    void release(Slot s);
    void settle() const;
    void compactTails();

    std::vector<Chunk> chunks_;
    std::vector<Key> keys_;  // by slot
    std::vector<char16_t> tails_;
    std::size_t deadTail_ = 0;  // units in tails_ no live key uses
    std::vector<Slot> free_;
    mutable std::vector<Slot> order_;    // in key order
    mutable std::vector<Slot> pending_;  // added since the last look, in order of adding
};

} // namespace korven::store
