#pragma once
// The two Unicode services the store needs from ICU, behind one seam: ICU
// (about 2 MB of libraries and data) is opened the first time a text needs
// them, so a program that never folds a non-ASCII name or reads a zoned
// calendar time never loads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korven::store {

// Unicode full case folding of text into out (up to out's size); the
// folded length, or nullopt when ICU is missing or refused the text.
std::optional<std::size_t> foldCaseInto(std::u16string_view text, char16_t* out, std::size_t capacity);

// The time zone a calendar names, as ICU knows it: a zone id, a Windows
// zone name ("W. Europe Standard Time"), or nullopt for neither.
std::optional<std::u16string> knownZone(std::u16string_view name);

struct WallClock {
    int year, month, day, hour, minute;  // month 1..12
};
// Seconds since the epoch of a wall-clock time in a zone knownZone gave.
std::optional<std::int64_t> zoneTimeToUtc(const std::u16string& zone, const WallClock& wall);

}  // namespace korven::store
