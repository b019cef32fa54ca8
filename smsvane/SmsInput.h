#pragma once
// Checks on caller text that ends up inside an AT command or a PDU: only
// what the command carries is let through.
#include <cstddef>

namespace korven::sms {

// An optional '+' and 1..40 characters in all, digits only after it.
bool isServiceCentreNumber(const char16_t* number);
// AT+CMMS's value: 1..3 digits.
bool isLinkValue(const char* value);
// A destination: an optional '+' then 1..20 dialable characters (digits,
// and in PDU mode also * # a b c, which 23.040 carries as semi-octets).
bool isDestinationAddress(const char16_t* address, bool digitsOnly);

} // namespace korven::sms
