#pragma once
// Text from the card, a file or the command line as korvenctl prints it:
// a terminal must never receive a control sequence it would obey (retitle,
// clear, move the cursor), and JSON must never receive bytes that are not
// UTF-8.
#include <string>
#include <string_view>

namespace korven::cli {

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// For a terminal: C0 controls, DEL and C1 controls shown as \n, \r, \t or
// \xNN (C1 as \u0080..\u009f), bytes that are not UTF-8 as \xNN; the rest
// unchanged.
std::string visibleText(std::string_view bytes);

// The same for a text of several lines: its line breaks (\n or \r\n) are
// kept as "\n", everything else as visibleText shows it.
std::string visibleLines(std::string_view bytes);

// For JSON: bytes that are not UTF-8 shown as \xNN, the rest unchanged (the
// JSON writer escapes the controls itself).
std::string utf8OrEscaped(std::string_view bytes);

} // namespace korven::cli
