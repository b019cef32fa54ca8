/*
 * Parses port numbers and composes modem names, working on the arguments alone.
 */
#include "link/PortInfoRules.h"

#include <climits>

namespace korven::link {

int numberBehindPrefix(std::u16string_view text, std::u16string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return 0;
    std::size_t i = prefix.size();
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > INT_MAX) value = INT_MAX;  // a runaway digit string saturates
    }
    return static_cast<int>(negative ? -value : value);
}

// With a 12-unit port name, a 17-unit friendly name gives 62 and fits. A 40-unit one gives 108, is
// cut to 28 and ends as 28 + 3 + 14 = 45 units.
std::u16string decorateModemName(std::u16string_view friendlyName, std::u16string_view portName) {
    const long long p = static_cast<long long>(portName.size());
    const long long f = static_cast<long long>(friendlyName.size());
    std::u16string name(friendlyName);
    if (2 * p + 2 * f + 4 > 62) {
        const long long keep = 52 - 2 * p;
        // A port name of 26 units or more leaves nothing to keep, and the name returns without its
        // port.
        if (keep <= 0) return name;
        if (static_cast<long long>(name.size()) > keep) name.resize(static_cast<std::size_t>(keep));
        name += u"...";
    }
    name += u'(';
    name += portName;
    name += u')';
    return name;
}

} // namespace korven::link
