#pragma once
// The store's phonebook: entries kept in name-key order at every moment.
// Entries sit in blocks of bounded size so that an insertion moves at most
// one block, not the whole list (a card can carry many thousand entries).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/PhonebookEntry.h"

namespace korven::store {

class SortedPhonebook {
public:
    // Takes the entry and places it after every entry with an equal key.
    PhonebookEntry* insert(std::unique_ptr<PhonebookEntry> entry);
    // Frees the entry; false when it is not held.
    bool remove(const PhonebookEntry* entry);
    // Frees every entry for which drop is true; returns how many.
    std::size_t removeIf(const std::function<bool(const PhonebookEntry&)>& drop);
    void clear();
    // Moves an entry whose name was edited to its new place.
    bool reposition(const PhonebookEntry* entry);

    std::size_t size() const { return size_; }
    // Entry i in key order, or null when i is out of range.
    PhonebookEntry* at(std::size_t i) const;

private:
    struct Node {
        std::u16string key;
        std::unique_ptr<PhonebookEntry> entry;
    };
    using Block = std::vector<std::unique_ptr<Node>>;

    void insertNode(std::unique_ptr<Node> node);
    std::unique_ptr<Node> take(const PhonebookEntry* entry);
    void dropEmptyBlocks();
    void indexBlocks() const;

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    mutable std::vector<std::size_t> blockStarts_;
    mutable bool indexed_ = true;
};

} // namespace korven::store
