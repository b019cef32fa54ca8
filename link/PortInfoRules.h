#pragma once
// The merge rules of discovery as pure functions, so each rule is tested on
// its own: number parsing from "COMn" and "(COMn)" prefixes and the modem
// name decoration with its length arithmetic.
#include <string>
#include <string_view>

namespace korven::link {

// Reads an integer behind a literal prefix at the very start of text, the
// way sscanf("prefix%d") does (blanks, a sign, digits); 0 when the prefix or
// the digits are missing.
int numberBehindPrefix(std::u16string_view text, std::u16string_view prefix);

// "COM%d" read from the start of a port name.
inline int comNumber(std::u16string_view portName) { return numberBehindPrefix(portName, u"COM"); }
// "(COM%d)" read from the start of a friendly name.
inline int parenComNumber(std::u16string_view friendlyName) { return numberBehindPrefix(friendlyName, u"(COM"); }

// A modem's friendly name gets its port appended in parentheses; when the
// two together would not fit the record, the name is cut to 52 - 2p
// characters plus "...", and when even that cannot help it stays as it is.
std::u16string decorateModemName(std::u16string_view friendlyName, std::u16string_view portName);

} // namespace korven::link
