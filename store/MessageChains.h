#pragma once
// The long messages of the store as chains of parts, found in one pass.
#include <cstddef>
#include <vector>

#include "store/MessageEntry.h"

namespace korven::store {

class CInfoStore;

// A long message has at most 255 parts (its part count is one octet); a
// longer chain comes only from a damaged file.
inline constexpr std::size_t kMaxMessageParts = 255;

// Each first part (or single message) in store order with the parts that
// follow it, in chain order. A damaged chain cannot make it loop.
std::vector<std::vector<const StoredMessage*>> messageChains(const CInfoStore& store);

struct PartPosition {
    int part = 1;   // 1 for a first part or a single message
    int parts = 1;  // parts in its chain
};
// The position of every message of the store, by its index.
std::vector<PartPosition> partPositions(const CInfoStore& store);

} // namespace korven::store
