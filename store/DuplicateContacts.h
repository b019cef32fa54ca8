#pragma once
// Contacts that are one person kept more than once: on the computer, in the
// card's memory and on the SIMs, typed twice or copied across. Pure.
//
// Two entries are one person when
//   - their names are the same once case-folded and with runs of spaces
//     made one, and the numbers of one are all among the numbers of the
//     other (a SIM's copy keeps fewer numbers); or
//   - they hold the same numbers, at least one, whatever their names
//     ("张伟" and "Zhang Wei", or a name a SIM cut short).
// Numbers are the same by the one rule of PhoneNumber. One person found in
// several pairs is one group.
#include <cstddef>
#include <span>
#include <vector>

#include "contracts/PhonebookEntry.h"

namespace korven::store {

enum class DuplicateReason {
    SameName,  // the same name, and one's numbers among the other's
    SameNumbers,  // the same numbers under names that differ
};

struct DuplicateGroup {
    std::vector<std::size_t> members;  // indices into the entries given, ascending
    DuplicateReason reason = DuplicateReason::SameName;  // SameName when every member has the one name
    bool operator==(const DuplicateGroup&) const = default;
};

// The groups of two or more entries that are one person, ordered by their
// first member.
std::vector<DuplicateGroup> findDuplicateContacts(std::span<const PhonebookEntry* const> entries);

}  // namespace korven::store
