#pragma once
// The time text of +CCLK (27.007): "yy/MM/dd,hh:mm:ss" with an optional
// "+zz"/"-zz" zone in quarter hours.
#include <array>
#include <optional>
#include <string_view>

namespace korven::mmi {

struct ClockFields {
    std::array<int, 6> values{};  // two-digit year, month, day, hour, minute, second
    int zoneQuarters = 0;
    bool operator==(const ClockFields&) const = default;
};

// Accepts the text with or without its quotes; each field must be in range.
inline std::optional<ClockFields> parseClockText(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    static constexpr char kSeparators[] = "//,::";
    static constexpr int kMax[] = {99, 12, 31, 23, 59, 59};
    static constexpr int kMin[] = {0, 1, 1, 0, 0, 0};
    ClockFields out;
    std::size_t pos = 0;
    for (int f = 0; f < 6; ++f) {
        if (pos + 2 > text.size() || text[pos] < '0' || text[pos] > '9' || text[pos + 1] < '0' || text[pos + 1] > '9')
            return std::nullopt;
        out.values[f] = (text[pos] - '0') * 10 + (text[pos + 1] - '0');
        if (out.values[f] < kMin[f] || out.values[f] > kMax[f]) return std::nullopt;
        pos += 2;
        if (f < 5) {
            if (pos >= text.size() || text[pos] != kSeparators[f]) return std::nullopt;
            ++pos;
        }
    }
    if (pos == text.size()) return out;
    const char sign = text[pos++];
    if (sign != '+' && sign != '-') return std::nullopt;
    std::string_view zone = text.substr(pos);
    if (zone.empty() || zone.size() > 2) return std::nullopt;
    int quarters = 0;
    for (char c : zone) {
        if (c < '0' || c > '9') return std::nullopt;
        quarters = quarters * 10 + (c - '0');
    }
    if (quarters > 96) return std::nullopt;
    out.zoneQuarters = sign == '-' ? -quarters : quarters;
    return out;
}

} // namespace korven::mmi
