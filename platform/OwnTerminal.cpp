#include "platform/OwnTerminal.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korven::platform {

std::optional<dev_t> controllingTerminalFromStat(std::string_view text) {
    // "pid (comm) state ppid pgrp session tty_nr ...": comm may hold blanks
    // and parentheses, so count fields after its last ')'.
    const auto close = text.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    std::string_view field;
    for (int i = 0; i < 5; ++i) {  // state, ppid, pgrp, session, tty_nr
        const auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest = rest.substr(start);
        const auto end = rest.find(' ');
        field = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    long long ttyNr = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ttyNr);
    if (error != std::errc{} || end != field.data() + field.size() || ttyNr <= 0) return std::nullopt;
    // The kernel's encoding: major in bits 8-15, minor in bits 0-7 and 20-31.
    const auto nr = static_cast<unsigned long long>(ttyNr);
    return makedev((nr >> 8) & 0xfff, (nr & 0xff) | ((nr >> 12) & 0xfff00));
}

bool isOwnTerminal(dev_t rdev) {
    if (rdev == makedev(5, 0)) return true;  // /dev/tty names the controlling terminal
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) return true;
    }
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto controlling = controllingTerminalFromStat(text);
    return controlling && *controlling == rdev;
}

} // namespace korven::platform
