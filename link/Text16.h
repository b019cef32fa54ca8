#pragma once
// Small UTF-16 text helpers for the link's log lines and port names, which
// are built from ASCII pieces and numbers.
#include <cstdio>
#include <string>
#include <string_view>

namespace korven::link {

inline std::u16string u16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

inline std::u16string u16(long long number) { return u16(std::to_string(number)); }

inline std::u16string u16hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lX", value);
    return u16(text);
}

inline bool containsText(std::u16string_view haystack, std::u16string_view needle) {
    return haystack.find(needle) != std::u16string_view::npos;
}

} // namespace korven::link
