#pragma once
// Copying phonebook entries to the computer, the card memory or a SIM. The
// sources stay where they are; the copies go to the card through the
// phonebook component and into the store.
#include <cstdint>
#include <vector>

#include "contracts/PhonebookEntry.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// The SIM slot (1..4) of a StorageLocation flag, 0 for another storage.
int simSlotOf(std::uint16_t location);

enum class WriteOutcome { Written, CardLost, Refused };

// One entry to the selected card storage through the phonebook component:
// a refusal while the card still answers is tried once more. context and
// entry must outlive the task.
work::Task<WriteOutcome> writeToCard(const TransferContext& context, PhonebookEntry& entry);

// The group a copy to the computer or the card memory gets: the first known
// group's id once at least 5 groups are known, else 0.
std::uint32_t defaultGroupId(const store::CInfoStore& store);

// The records one source becomes in target (one StorageLocation flag): one
// for the computer and the card memory, one per number for a SIM (mobile,
// home, office, fax, in that order), each with only a mobile number and the
// SIM's group. An entry without mobile, home and office number gets "0".
std::vector<PhonebookEntry> copiesOf(const PhonebookEntry& source, std::uint16_t target, std::uint32_t groupId);

// Copies the sources (in the order given) to target.
work::Task<TransferResult> copyEntries(TransferContext context, std::vector<PhonebookEntry> sources,
                                       std::uint16_t target);

}  // namespace korven::transfer
