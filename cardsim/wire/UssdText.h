#pragma once
// The simulated card's USSD texts: GSM 7-bit septets of a text (the card's
// own small table, not the SMS library's), packed as 23.038 packs USSD, and
// hex of one septet per octet.
#include <string>
#include <string_view>

#include "cardsim/wire/CardText.h"

namespace korven::cardsim::wire {

// Septets of the GSM default alphabet; a character the table has not
// becomes '?'.
Bytes gsmSeptets(std::u16string_view text);
// Eight septets in seven octets, low bits first; seven spare bits at the
// end carry a CR, as USSD asks.
Bytes packUssdSeptets(const Bytes& septets);
// The text a card shows of septets: ASCII where the alphabet matches it.
std::u16string textOfSeptets(const Bytes& septets);

}  // namespace korven::cardsim::wire
