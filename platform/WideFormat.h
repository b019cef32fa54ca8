#pragma once
// printf-style formatting into UTF-16, with the conventions of the Windows
// wide functions the log lines were written for: in the format, "%s" and
// "%ls" take a char16_t string, "%hs" and "%S" a char string, "%c" a
// char16_t, "%C" and "%hc" a char. Numbers behave as in the C library. "%n"
// writes nothing and consumes its argument.
#include <cstdarg>
#include <string>

namespace korven::platform {

std::u16string formatUtf16V(const char16_t* format, va_list args);
std::u16string formatUtf16(const char16_t* format, ...);

} // namespace korven::platform
