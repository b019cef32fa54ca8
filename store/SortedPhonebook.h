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
#include "store/HugePages.h"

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
    // The first eight code units of a case-folded sort key, packed so that
    // comparing the numbers compares them; most keys fit whole.
    struct Head {
        std::uint64_t high = 0;  // units 0-3
        std::uint64_t low = 0;  // units 4-7
        bool operator==(const Head&) const = default;
        bool operator<(const Head& o) const { return high != o.high ? high < o.high : low < o.low; }
    };
    static constexpr std::size_t kHeadUnits = 8;
    // The rest of the key is in tails_.
    struct Key {
        Head head;
        std::uint32_t tailAt = 0;
        std::uint16_t tailLength = 0;
        bool live = false;
    };
    // An entry added since the last look as the look sorts it: the first
    // units of its key beside it, so that most comparisons touch no other
    // memory.
    struct SortItem {
        std::uint64_t high = 0;
        Slot slot = 0;
        std::uint32_t added = 0;  // place in the order of adding: equal keys keep it
    };
    bool sortsBefore(const SortItem& a, const SortItem& b) const;
    template <typename T>
    using BigVector = std::vector<T, HugePageAllocator<T>>;

    // Records and their keys live in chunks of one huge page each: 100,000
    // entries fault in some fifty pages instead of twenty-four thousand, and
    // no array of keys is copied as it grows.
    static constexpr std::size_t kChunkEntries = kHugePageBytes / (sizeof(Key) + sizeof(PhonebookEntry));
    struct Chunk {
        Key keys[kChunkEntries];
        PhonebookEntry records[kChunkEntries];
    };
    static_assert(sizeof(Chunk) <= kHugePageBytes);
    struct FreeChunk {
        void operator()(Chunk* chunk) const { freeHugePageBacked(chunk); }
    };

    PhonebookEntry& record(Slot s) const { return chunks_[s / kChunkEntries]->records[s % kChunkEntries]; }
    Key& key(Slot s) const { return chunks_[s / kChunkEntries]->keys[s % kChunkEntries]; }
    std::u16string_view tail(const Key& k) const { return {tails_.data() + k.tailAt, k.tailLength}; }
    bool less(Slot a, Slot b) const;
    void setKey(Slot s);
    std::optional<Slot> slotOf(const PhonebookEntry* entry) const;
    // Takes the slot out of the order (or the pending list).
    void unlink(Slot s);
    void release(Slot s);
    void settle() const;
    void compactTails();

    std::vector<std::unique_ptr<Chunk, FreeChunk>> chunks_;
    std::size_t slots_ = 0;  // slots ever used: those of the chunks up to here
    std::vector<char16_t> tails_;
    std::size_t deadTail_ = 0;  // units in tails_ no live key uses
    std::vector<Slot> free_;
    mutable BigVector<Slot> order_;  // in key order
    mutable BigVector<Slot> pending_;  // added since the last look, in order of adding
};

} // namespace korven::store
