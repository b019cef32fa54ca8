#pragma once
// The GSM 7-bit default alphabet and its extension table (3GPP TS 23.038
// clause 6.2.1), as pure functions over caller buffers: nothing allocates.
#include <cstddef>
#include <cstdint>

namespace korven::sms {

inline constexpr std::uint8_t kGsmEscape = 0x1B;

// Septets needed for one UTF-16 unit: 1 (default table), 2 (escape +
// extension table) or 0 when the alphabet cannot carry it.
int gsmSeptetsFor(char16_t c);

// Septets for the whole text, or -1 when a character is not in the alphabet.
int gsmSeptetCount(const char16_t* text, std::size_t length);

// Writes the septets of text into out. Stops before a character that would
// not fit in capacity; a character outside the alphabet becomes '?'.
// Returns septets written; *consumed (optional) gets the characters taken.
std::size_t gsmEncode(const char16_t* text, std::size_t length, std::uint8_t* out, std::size_t capacity,
                      std::size_t* consumed = nullptr);

// Turns septets into UTF-16 (escape pairs become one character). An escape
// with no extension character shows the default character of the septet
// behind it, as 23.038 asks of a receiver. Returns characters written.
std::size_t gsmDecode(const std::uint8_t* septets, std::size_t count, char16_t* out, std::size_t capacity);

// 23.040 clause 9.2.3.24: septets are packed least significant bit first;
// fillBits zero bits precede the first septet (alignment behind a header).
// Returns octets written.
std::size_t packSeptets(const std::uint8_t* septets, std::size_t count, int fillBits, std::uint8_t* out,
                        std::size_t capacity);
// Unpacks count septets that start fillBits into octets; stops early when
// the octets run out. Returns septets read.
std::size_t unpackSeptets(const std::uint8_t* octets, std::size_t octetCount, int fillBits, std::size_t count,
                          std::uint8_t* out, std::size_t capacity);

} // namespace korven::sms
