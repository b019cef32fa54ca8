#pragma once
// The records keep their texts in fixed UTF-16 arrays, NUL-terminated and
// zero-filled behind the text. These helpers never read or write past the
// array, whatever the array holds.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace korven::store {

// The text up to its NUL, or the whole array when a damaged record has none.
template <std::size_t N>
std::u16string_view textOf(const char16_t (&field)[N]) {
    const char16_t* end = std::find(field, field + N, u'\0');
    return {field, std::size_t(end - field)};
}

// Copies at most N - 1 characters and zero-fills the rest.
template <std::size_t N>
void setText(char16_t (&field)[N], std::u16string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : u'\0';
}

// For a field whose text may fill the whole array (no NUL behind it,
// textOf reads it all): copies at most N characters, zero-fills the rest.
template <std::size_t N>
void setFieldText(char16_t (&field)[N], std::u16string_view text) {
    const std::size_t n = std::min(text.size(), N);
    for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : u'\0';
}

// Makes a field read from outside end within its array.
template <std::size_t N>
void terminate(char16_t (&field)[N]) {
    field[N - 1] = u'\0';
}

} // namespace korven::store
