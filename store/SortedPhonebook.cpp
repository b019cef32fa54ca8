#include "store/SortedPhonebook.h"

#include <algorithm>

#include "store/FixedText.h"
#include "store/NameKey.h"

namespace korven::store {
namespace {
constexpr std::size_t kMaxBlock = 512;

bool keyLess(const std::u16string& a, const std::u16string& b) { return compareNameKeys(a, b) < 0; }
} // namespace

PhonebookEntry* SortedPhonebook::insert(std::unique_ptr<PhonebookEntry> entry) {
    auto node = std::make_unique<Node>();
    node->key = nameKey(textOf(entry->name));
    node->entry = std::move(entry);
    PhonebookEntry* held = node->entry.get();
    insertNode(std::move(node));
    return held;
}

void SortedPhonebook::insertNode(std::unique_ptr<Node> node) {
    indexed_ = false;
    ++size_;
    if (blocks_.empty()) {
        blocks_.emplace_back().push_back(std::move(node));
        return;
    }
    // The first block whose last key is greater takes the node; past them
    // all it goes to the end of the last block.
    auto blockIt = std::upper_bound(blocks_.begin(), blocks_.end(), node->key,
                                    [](const std::u16string& key, const Block& b) { return keyLess(key, b.back()->key); });
    if (blockIt == blocks_.end()) --blockIt;
    Block& block = *blockIt;
    auto pos = std::upper_bound(block.begin(), block.end(), node->key,
                                [](const std::u16string& key, const std::unique_ptr<Node>& n) { return keyLess(key, n->key); });
    block.insert(pos, std::move(node));
    if (block.size() > kMaxBlock) {
        Block upper(std::make_move_iterator(block.begin() + kMaxBlock / 2), std::make_move_iterator(block.end()));
        block.resize(kMaxBlock / 2);
        blocks_.insert(blockIt + 1, std::move(upper));
    }
}

std::unique_ptr<SortedPhonebook::Node> SortedPhonebook::take(const PhonebookEntry* entry) {
    for (auto& block : blocks_) {
        auto it = std::find_if(block.begin(), block.end(), [&](const auto& n) { return n->entry.get() == entry; });
        if (it == block.end()) continue;
        std::unique_ptr<Node> node = std::move(*it);
        block.erase(it);
        --size_;
        indexed_ = false;
        dropEmptyBlocks();
        return node;
    }
    return nullptr;
}

bool SortedPhonebook::remove(const PhonebookEntry* entry) { return take(entry) != nullptr; }

bool SortedPhonebook::reposition(const PhonebookEntry* entry) {
    std::unique_ptr<Node> node = take(entry);
    if (!node) return false;
    node->key = nameKey(textOf(node->entry->name));
    insertNode(std::move(node));
    return true;
}

std::size_t SortedPhonebook::removeIf(const std::function<bool(const PhonebookEntry&)>& drop) {
    std::size_t removed = 0;
    for (auto& block : blocks_) {
        auto keep = std::remove_if(block.begin(), block.end(), [&](const auto& n) { return drop(*n->entry); });
        removed += std::size_t(block.end() - keep);
        block.erase(keep, block.end());
    }
    size_ -= removed;
    indexed_ = false;
    dropEmptyBlocks();
    return removed;
}

void SortedPhonebook::clear() {
    blocks_.clear();
    size_ = 0;
    indexed_ = false;
}

void SortedPhonebook::dropEmptyBlocks() {
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.empty(); }),
                  blocks_.end());
}

void SortedPhonebook::indexBlocks() const {
    blockStarts_.resize(blocks_.size());
    std::size_t start = 0;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        blockStarts_[b] = start;
        start += blocks_[b].size();
    }
    indexed_ = true;
}

PhonebookEntry* SortedPhonebook::at(std::size_t i) const {
    if (i >= size_) return nullptr;
    if (!indexed_) indexBlocks();
    auto it = std::upper_bound(blockStarts_.begin(), blockStarts_.end(), i);
    std::size_t b = std::size_t(it - blockStarts_.begin()) - 1;
    return blocks_[b][i - blockStarts_[b]]->entry.get();
}

} // namespace korven::store
