#pragma once
// The simulated card's own text forms: AT arguments, hex dumps, UCS2 names,
// UTF-8 of its state file and the zero-run packing of AT##MMI lines.
// Written from docs/card-protocol.md, apart from the components' codec, so
// a fault in either shows up against the other.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korven::cardsim::wire {

using Bytes = std::vector<std::uint8_t>;

// Drops prefix from the front of text when it is there (ASCII case ignored).
bool consumePrefix(std::string_view& text, std::string_view prefix);
// A decimal integer, blanks around it allowed; nullopt for anything else.
std::optional<int> parseInt(std::string_view text);

struct AtArg {
    std::string text;  // without its quotes
    bool quoted = false;
};
// "1,\"a,b\",129" -> 1 | a,b (quoted) | 129; an open quote gives nullopt.
std::optional<std::vector<AtArg>> splitArgs(std::string_view text);

// Lower-case hex, two digits a byte.
std::string toHex(const Bytes& bytes);
// Pairs of hex digits in either case, nothing else.
std::optional<Bytes> fromHex(std::string_view text);

// Names under AT+CSCS="UCS2": four upper-case hex digits per UTF-16 unit.
std::string ucs2Hex(std::u16string_view text);
std::optional<std::u16string> fromUcs2Hex(std::string_view text);

// The state file is UTF-8; malformed sequences become U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

// Digits and + * # P W N only.
bool isDialString(std::string_view number);

// Runs of seven or more '0' become "xx" and the count in four hex digits;
// the line's last character is never part of a run.
std::string packZeroRuns(std::string_view line);
// Expands every "xx" + four hex digits; nullopt when the result would pass
// limit bytes.
std::optional<std::string> unpackZeroRuns(std::string_view text, std::size_t limit);

} // namespace korven::cardsim::wire
