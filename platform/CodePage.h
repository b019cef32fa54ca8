#pragma once
// The "system ANSI code page": KORVEN.ini [Setting] CodePage, default 936
// (GBK), converted through iconv. AT command lines and the program log are
// in this page; the user interface, settings and records are UTF-16.
#include <string>
#include <string_view>

namespace korven::platform {

inline constexpr int kDefaultCodePage = 936;

// Process-wide page; set once at start-up before any conversion. Returns
// false and keeps the current page when iconv cannot convert to it.
bool setAnsiCodePage(int codePage);
int ansiCodePage();

// A character the page cannot carry (and a lone surrogate) becomes one '?'
// (as the Windows default character does); conversion never fails and never
// throws.
std::string toAnsi(std::u16string_view text);
// Each byte that does not start a valid character of the page (and a
// character cut off at the end) becomes one U+FFFD; never fails.
std::u16string fromAnsi(std::string_view bytes);

// Whether the page carries every character of text, so that toAnsi loses
// nothing of it.
bool ansiCarries(std::u16string_view text);

// Same rules: invalid or cut-off UTF-8 -> U+FFFD, lone surrogate -> U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view bytes);

} // namespace korven::platform
