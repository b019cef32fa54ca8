#pragma once
// The terminal the user runs us from is never a card: writing AT commands
// to it, or leaving it raw with echo off, breaks the user's session.
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace korven::platform {

// The controlling terminal's device from the tty_nr field of a
// /proc/<pid>/stat text; nullopt when there is none (0) or the text is not
// one. Pure, for the tests.
std::optional<dev_t> controllingTerminalFromStat(std::string_view statText);

// Whether the character device rdev is /dev/tty, this process's controlling
// terminal, or the terminal of its standard input, output or error.
bool isOwnTerminal(dev_t rdev);

} // namespace korven::platform
