#pragma once
// One phonebook entry as it crosses the phonebook component and as the store,
// the editors and the message store file keep it. Byte layout is fixed.
#include <cstddef>
#include <cstdint>

namespace korven {

struct PhonebookEntry {
    std::uint8_t componentReserved[8];  // the component's; copied unchanged
    std::uint16_t location;             // StorageLocation flag
    std::uint8_t reserved10[6];
    std::uint32_t groupId;              // 19..16 stand for SIM1..SIM4
    char16_t name[241];                 // at most 240 characters
    char16_t mobile[40];                // "personal" number, at most 39
    char16_t office[40];
    char16_t home[40];
    char16_t fax[40];
    char16_t email[80];                 // at most 79
    std::uint16_t reserved982;
};
static_assert(sizeof(PhonebookEntry) == 984);
static_assert(offsetof(PhonebookEntry, location) == 8);
static_assert(offsetof(PhonebookEntry, groupId) == 16);
static_assert(offsetof(PhonebookEntry, name) == 20);
static_assert(offsetof(PhonebookEntry, mobile) == 502);
static_assert(offsetof(PhonebookEntry, office) == 582);
static_assert(offsetof(PhonebookEntry, home) == 662);
static_assert(offsetof(PhonebookEntry, fax) == 742);
static_assert(offsetof(PhonebookEntry, email) == 822);
static_assert(offsetof(PhonebookEntry, reserved982) == 982);

} // namespace korven
