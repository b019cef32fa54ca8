#pragma once
// Phonebook entries to and from vCard contacts, for the export and import
// commands. What an entry of the target storage cannot hold is listed, never
// cut off unsaid. Pure.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contracts/PhonebookEntry.h"
#include "store/VCard.h"

namespace korven::store {

// The contact of an entry; groupName is the name of the entry's group, empty
// when it has none.
VCardContact contactFromEntry(const PhonebookEntry& entry, std::u16string_view groupName);

// What a storage holds of an entry.
struct EntryCapacity {
    std::size_t nameLength = 240;  // characters
    std::size_t numberLength = 39;  // characters
    bool sim = false;  // one number, no e-mail, the SIM's own group
};

enum class LeftOut {
    NameTooLong,  // the entry is not stored
    NumberTooLong,  // that number is left out
    NumberNotDialable,
    ExtraNumber,  // a second number of one kind, or any second number on a SIM
    Email,  // an e-mail address on a SIM, or a second one
    EmailTooLong,
    UnknownGroup,  // a category that names no group
    ExtraGroup,  // a second category, or any category on a SIM
};

struct LeftOutItem {
    LeftOut what;
    std::u16string value;
};

struct EntryPlan {
    PhonebookEntry entry{};
    std::vector<LeftOutItem> leftOut;
    bool storable = false;  // false: the entry cannot be stored at all
};

// Finds a group's id by its name (ignoring case), nullopt when none has it.
using GroupByName = std::function<std::optional<std::uint32_t>(std::u16string_view name)>;

// The entry of a contact in a storage (a StorageLocation flag); simGroup is
// the group id entries of that SIM carry (0 for other storages).
EntryPlan entryFromContact(const VCardContact& contact, std::uint16_t location, const EntryCapacity& capacity,
                           std::uint32_t simGroup, const GroupByName& groupByName);

}  // namespace korven::store
