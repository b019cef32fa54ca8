#pragma once
// Phonebook entries to and from vCard files. An import writes what fits to
// the card first and puts an entry in the store only once the card took it;
// whatever the storage cannot hold is listed in one message, never cut
// unsaid.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "contracts/PhonebookEntry.h"
#include "store/VCardPhonebook.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// Writes the entries (in the order given) as one vCard file.
TransferResult exportVCards(const TransferContext& context, const std::vector<const PhonebookEntry*>& entries,
                            const std::filesystem::path& file);

// Reads file and adds its contacts to target (one StorageLocation flag).
work::Task<TransferResult> importVCards(TransferContext context, std::filesystem::path file, std::uint16_t target);

// The line that says what of a contact was left out, and why.
std::u16string leftOutText(const TransferContext& context, std::u16string_view name, const store::LeftOutItem& item,
                           const store::EntryCapacity& capacity);

}  // namespace korven::transfer
