#pragma once
// One entry of the discovered port list. The record keeps its 392-byte
// layout; on Linux PortName holds the device path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korven::link {

enum PortType : std::int32_t {
    kPortOther = 0,
    kPortSerial = 1,
    kPortModem = 2,
};

struct PortInfo {
    std::int32_t number;            // stable small integer, never 0 in the list
    char16_t PortName[64];
    char16_t FriendlyName[64];
    char16_t Description[64];       // filled by the first source only
    std::int32_t PortType;
};
static_assert(sizeof(PortInfo) == 392);
static_assert(offsetof(PortInfo, PortName) == 4);
static_assert(offsetof(PortInfo, FriendlyName) == 132);
static_assert(offsetof(PortInfo, Description) == 260);
static_assert(offsetof(PortInfo, PortType) == 388);

// What a discovery source reports before the merge rules shape it.
struct PortCandidate {
    std::u16string portName;
    std::u16string friendlyName;
    std::u16string description;
    std::int32_t portType = kPortSerial;
};

inline constexpr std::size_t kPortInfoTextUnits = 64;

// Copies at most 63 units and zero-fills the rest of the field.
inline void setPortInfoText(char16_t (&field)[kPortInfoTextUnits], std::u16string_view text) {
    std::size_t n = text.size() < kPortInfoTextUnits ? text.size() : kPortInfoTextUnits - 1;
    for (std::size_t i = 0; i < kPortInfoTextUnits; ++i) field[i] = i < n ? text[i] : u'\0';
}

inline std::u16string_view portInfoText(const char16_t (&field)[kPortInfoTextUnits]) {
    std::size_t n = 0;
    while (n < kPortInfoTextUnits && field[n] != u'\0') ++n;
    return {field, n};
}

} // namespace korven::link
