/*
 * Converts the octets through the platform's code page, then copies at most capacity UTF-16 units
 * to the caller and returns their number, adding no terminator.
 */
#include "smsvane/AnsiText.h"

#include <cstring>
#include <string>

#include "platform/CodePage.h"

namespace korven::sms {

std::size_t ansiTextDecoder(const std::uint8_t* octets, std::size_t count, char16_t* out, std::size_t capacity) {
    const std::u16string text = platform::fromAnsi(std::string_view(reinterpret_cast<const char*>(octets), count));
    const std::size_t n = text.size() < capacity ? text.size() : capacity;
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    return n;
}

} // namespace korven::sms
