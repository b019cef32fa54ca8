#include "shell/WideTextLimit.h"

#include <algorithm>

namespace korven::shell {

std::optional<WideTextLimit::Replacement> WideTextLimit::onChanged(std::u16string_view text, int cursor) {
    if (limit_ <= 0) return std::nullopt;
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    const std::size_t half = std::size_t(limit_ / 2);
    // Text without wide characters (or short of half) arms the cut again, so
    // that a text accepted long ago is never brought back over newer input.
    if (!wide || text.size() < half) {
        armed_ = true;
        return std::nullopt;
    }
    if (text.size() == half) {
        accepted_ = std::u16string(text);
        armed_ = false;
        return std::nullopt;
    }
    Replacement r;
    r.text = armed_ ? std::u16string(text.substr(0, half)) : accepted_;
    r.cursor = std::clamp(cursor - 1, 0, int(r.text.size()));
    if (armed_) {
        accepted_ = r.text;
        armed_ = false;
    }
    return r;
}

}  // namespace korven::shell
