#include "store/CaseFold.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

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
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(out.data(), int32_t(out.size()), text.data(), int32_t(text.size()), U_FOLD_CASE_DEFAULT,
                                    &status);
    if (U_FAILURE(status)) return std::u16string(text);
    out.resize(std::size_t(n));
    return out;
}

} // namespace korven::store
