#pragma once
// One preset short message (a named text kept ready for composing), as the
// store keeps it and PresetSMS.dat holds it. Byte layout is fixed.
#include <cstddef>
#include <cstdint>

namespace korven {

struct PresetRecord {
    std::uint8_t reserved[8];  // zero
    char16_t name[51];         // at most 50 characters
    char16_t text[141];        // at most 140 characters
};
static_assert(sizeof(PresetRecord) == 392);
static_assert(offsetof(PresetRecord, name) == 8);
static_assert(offsetof(PresetRecord, text) == 110);

} // namespace korven
