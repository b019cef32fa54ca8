/*
 * Checks caller text before it goes into a command. Each check walks the string up to its
 * terminator and fails on null, on empty text and on a character or length outside its limits.
 */
#include "smsvane/SmsInput.h"

namespace korven::sms {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isDialable(char16_t c) {
    switch (c) {
    case u'*': case u'#': case u'a': case u'b': case u'c': case u'A': case u'B': case u'C':
        return true;
    }
    return isDigit(c);
}

} // namespace

bool isServiceCentreNumber(const char16_t* number) {
    if (!number) return false;
    std::size_t i = number[0] == u'+' ? 1 : 0;
    const std::size_t first = i;
    // i counts the '+' too: a bare number may have 40 digits, one with '+' 39.
    for (; number[i]; ++i)
        if (i >= 40 || !isDigit(number[i])) return false;
    return i > first;
}

bool isLinkValue(const char* value) {
    if (!value || !value[0]) return false;
    std::size_t i = 0;
    for (; value[i]; ++i)
        if (i >= 3 || value[i] < '0' || value[i] > '9') return false;
    return true;
}

bool isDestinationAddress(const char16_t* address, bool digitsOnly) {
    if (!address) return false;
    std::size_t i = address[0] == u'+' ? 1 : 0;
    const std::size_t first = i;
    // The limit counts from first, so 20 characters pass with or without '+' and the 21st fails.
    for (; i < 22 && address[i]; ++i)
        if (i - first >= 20 || !(digitsOnly ? isDigit(address[i]) : isDialable(address[i]))) return false;
    return i > first && i < 22;
}

} // namespace korven::sms
