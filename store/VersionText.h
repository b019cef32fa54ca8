#pragma once
// The version texts at the start of the store's files: UTF-16LE,
// NUL-terminated and zero-filled to a fixed number of bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korven::store {

inline std::vector<std::uint8_t> versionBytes(std::u16string_view text, std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    for (std::size_t i = 0; i < text.size() && 2 * i + 1 < size - 2; ++i) {
        bytes[2 * i] = std::uint8_t(text[i]);
        bytes[2 * i + 1] = std::uint8_t(text[i] >> 8);
    }
    return bytes;
}

// The text up to its NUL (or the whole field when it has none).
inline std::u16string versionTextOf(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

} // namespace korven::store
