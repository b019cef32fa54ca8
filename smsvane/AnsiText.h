#pragma once
// 8-bit bodies and text-mode fields are text in the system code page.
#include <cstddef>
#include <cstdint>

namespace korven::sms {

// An OctetTextDecoder (PduCodec.h) over the platform's code page.
std::size_t ansiTextDecoder(const std::uint8_t* octets, std::size_t count, char16_t* out, std::size_t capacity);

} // namespace korven::sms
