/*
 * Gets the dispatcher's arrival fields from the atlink parsers, so the line format is not parsed
 * here; a missing slot becomes nullopt.
 */
#include "dispatch/ArrivalLines.h"

#include "link/exchange/ArrivalFields.h"

namespace korven::dispatch {

std::optional<StoredMessageRef> storedMessageRef(std::string_view line) {
    const auto slot = atlink::newMessageSlotOf(line);
    if (!slot) return std::nullopt;
    return StoredMessageRef{slot->storage, slot->index};
}

std::string callerNumber(std::string_view line) { return atlink::callerNumberOf(line); }

}  // namespace korven::dispatch
