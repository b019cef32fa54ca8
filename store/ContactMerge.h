#pragma once
// What merging a group of duplicate contacts makes: one entry kept, with
// the numbers and e-mail of the others put in its empty fields, and the
// others removed; an entry holding anything the kept one cannot take stays.
// Pure: the card and the store are changed by the caller, after the user
// has seen this plan and confirmed it.
#include <cstddef>
#include <span>
#include <vector>

#include "contracts/PhonebookEntry.h"

namespace korven::store {

struct ContactMergePlan {
    std::size_t kept = 0;  // index into the group of the entry kept
    PhonebookEntry merged{};  // the kept entry as it becomes
    std::vector<std::size_t> removed;  // indices into the group, ascending
    std::vector<std::size_t> left;  // entries that stay: something of theirs has no room
};

// The entry kept is the card memory's (the phone keeps the person), else the
// computer's, else a SIM's (one number, no e-mail); among those of one kind
// the one with the most numbers, the first of equals.
ContactMergePlan planContactMerge(std::span<const PhonebookEntry* const> group);

}  // namespace korven::store
