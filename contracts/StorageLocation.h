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

} // namespace korven
