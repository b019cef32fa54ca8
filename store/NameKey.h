#pragma once
// The phonebook's sort key: a name with its parentheses dropped and every
// Chinese character replaced by the initial letter of its reading, found
// from the character's zone-position number in code page 936 (GB2312 area).
// So 李四 sorts as "LS" and "(VIP) Wang" as "VIP Wang".
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korven::store {

// Initial letter for a zone-position number q = zone * 100 + position, or 0
// when q is outside the table (symbols, second-level characters).
char16_t initialForZonePosition(int q);

// Key of a name; only its first 255 characters count.
std::u16string nameKey(std::u16string_view name);

// Room for any sort key: 255 characters, each folding to at most three
// units, and one spare unit for the folding call.
inline constexpr std::size_t kSortKeyCapacity = 255 * 3 + 1;
// The key folded for comparing without regard to case (Unicode case
// folding), written into out, returning its length: sort keys compare as
// plain UTF-16 texts. No allocation, and no call into ICU when the key is
// plain ASCII, as most names' keys are.
std::size_t sortKeyInto(std::u16string_view name, std::span<char16_t, kSortKeyCapacity> out);

} // namespace korven::store
