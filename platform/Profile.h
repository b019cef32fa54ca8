#pragma once
// Reads KORVEN.ini and Timeout.ini with the semantics of the Windows
// private-profile functions: section and key compared without case, the
// first match wins, integers from a leading sign and digits (else 0), text
// values cut at 127 characters. Missing file, section or key -> the default;
// an empty value gives the default to the integer reader and an empty text
// to the text reader, as those functions do.
// The program never writes these files.
//
// The file may be UTF-8 (with or without a byte-order mark), UTF-16LE with
// its mark, or else bytes in the ANSI code page.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korven::platform {

// Longest text value handed back: the callers' buffers held 128 units.
inline constexpr std::size_t kProfileTextMax = 127;

int profileInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int defaultValue);
std::u16string profileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::u16string_view defaultValue);

// The pure halves of the two readers, for callers that already hold the text.
// Returns the raw value (quotes stripped, not cut) or nullopt when absent.
std::optional<std::u16string> profileLookup(std::u16string_view content, std::string_view section,
                                            std::string_view key);
// Leading blanks, an optional sign and decimal digits; anything else gives 0.
// Overflow wraps at 32 bits as the Windows parser does.
int profileParseInt(std::u16string_view value);

} // namespace korven::platform
