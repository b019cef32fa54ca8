#pragma once
// The quoted-printable coding of the vCalendar description.
#include <cstddef>
#include <string>
#include <string_view>

namespace korven::store {

inline constexpr std::size_t kQpLineLimit = 75;  // 78 less room for "=XX"

// Codes text behind a prefix that counts towards the first line's length
// and is copied unchanged. Bytes <= 32, > 126 and "=" become "=%02X"; after
// any byte that brings the line to 75 characters, "=\r\n" folds it.
std::string encodeQuotedPrintable(std::string_view prefix, std::string_view text);

// Drops soft line breaks "=\r\n", turns "=XX" into one byte, copies the rest.
std::string decodeQuotedPrintable(std::string_view coded);

} // namespace korven::store
