#pragma once
// PINs and PUKs never reach the port log in the clear: the parameters of
// AT+CPIN=, AT+CLCK= and AT+CPWD= (also in the card's echo) become "***".
#include <string>
#include <string_view>

namespace korven::cablet {

// Masks from after the "=" up to the end of that command (CR, LF, ";" or the
// end of the text). Case-insensitive; anything else is kept byte for byte.
std::string maskSecrets(std::string_view text);

} // namespace korven::cablet
