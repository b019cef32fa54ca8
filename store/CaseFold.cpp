#include "store/CaseFold.h"

#include <algorithm>

#include "store/UnicodeRules.h"

namespace korven::store {

std::u16string caseFolded(std::u16string_view text) {
    // Most names are plain ASCII: fold those without a call into ICU.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        return out;
    }
    // Full folding may grow the text ("ß" -> "ss"), at most threefold.
    std::u16string out(text.size() * 3 + 1, u'\0');
    const std::optional<std::size_t> n = foldCaseInto(text, out.data(), out.size());
    if (!n) return std::u16string(text);
    out.resize(*n);
    return out;
}

} // namespace korven::store
