#pragma once
// Text given on the control channel names control characters with escapes:
// \r \n \t \\ \xHH (e.g. "send \r\n+CSQ: 20,99\r\n").
#include <optional>
#include <string>
#include <string_view>

namespace korven::cardsim {

// nullopt for a malformed escape (a trailing backslash, \x without two hex
// digits, an unknown letter).
std::optional<std::string> unescapeControlText(std::string_view text);
// The inverse: any bytes as control text (backslash, CR, LF, tab and other
// control bytes escaped).
std::string escapeControlText(std::string_view bytes);

} // namespace korven::cardsim
