/*
 * Groups the store's messages into chains by following their next links from each message that has
 * no previous one, then derives each message's part number from those chains. The chains hold
 * pointers to the store's own records, not copies.
 */
#include "store/MessageChains.h"

#include <unordered_map>

#include "store/InfoStore.h"

namespace korven::store {

std::vector<std::vector<const StoredMessage*>> messageChains(const CInfoStore& store) {
    std::vector<std::vector<const StoredMessage*>> chains;
    const int count = store.messageCount();
    for (int i = 0; i < count; ++i) {
        const StoredMessage* first = store.message(i);
        if (first->previous) continue;
        std::vector<const StoredMessage*>& chain = chains.emplace_back();
        // Bounded by the store's size, so a damaged chain cannot loop.
        for (const StoredMessage* m = first; m && chain.size() <= std::size_t(count); m = m->next) chain.push_back(m);
    }
    return chains;
}

std::vector<PartPosition> partPositions(const CInfoStore& store) {
    const int count = store.messageCount();
    // Chains carry pointers, so this map leads back to the store index without a search per part.
    std::unordered_map<const StoredMessage*, int> indexOf;
    indexOf.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) indexOf.emplace(store.message(i), i);
    // A message that no chain reaches keeps the default, part 1 of 1.
    std::vector<PartPosition> positions(static_cast<std::size_t>(count));
    for (const auto& chain : messageChains(store)) {
        for (std::size_t k = 0; k < chain.size(); ++k) {
            auto it = indexOf.find(chain[k]);
            // The second of three parts gets {2, 3}.
            if (it != indexOf.end()) positions[std::size_t(it->second)] = {int(k + 1), int(chain.size())};
        }
    }
    return positions;
}

} // namespace korven::store
