#pragma once
// Comparing names "without regard to case" for every script: Unicode full
// case folding (ICU), so "Семья" matches "семья" and "STRASSE" "Straße".
#include <string>
#include <string_view>

namespace korven::store {

// The case-folded form of text; text that ICU cannot fold comes back as it is.
std::u16string caseFolded(std::u16string_view text);

} // namespace korven::store
