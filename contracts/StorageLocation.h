#pragma once
#include <cstdint>

namespace korven {

// Where a phonebook entry, memo or message is kept. Flags: a few callers
// combine them into masks.
enum StorageLocation : std::uint16_t {
    kStorageComputer = 0x0001,
    kStoragePhoneMemory = 0x0002,
    kStorageSim1 = 0x0004,
    kStorageSim2 = 0x0008,
    kStorageSim3 = 0x0100,
    kStorageSim4 = 0x0200,
};

// SIM slot 1..4 of a storage flag; 0 for the computer, the card memory or
// anything else.
constexpr int simSlotOf(std::uint16_t location) {
    switch (location) {
    case kStorageSim1: return 1;
    case kStorageSim2: return 2;
    case kStorageSim3: return 3;
    case kStorageSim4: return 4;
    }
    return 0;
}

// The storage flag of SIM slot 1..4; 0 for any other slot.
constexpr std::uint16_t simStorage(int slot) {
    constexpr std::uint16_t kSims[] = {kStorageSim1, kStorageSim2, kStorageSim3, kStorageSim4};
    return slot >= 1 && slot <= 4 ? kSims[slot - 1] : std::uint16_t{0};
}

// The fixed group id of the entries read from SIM slot n: 19 for SIM1 down
// to 16 for SIM4.
constexpr std::uint32_t simGroupId(int slot) { return static_cast<std::uint32_t>(20 - slot); }

static_assert(simSlotOf(simStorage(3)) == 3 && simStorage(5) == 0 && simGroupId(1) == 19);

} // namespace korven
