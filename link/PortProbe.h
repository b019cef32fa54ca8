#pragma once
// The exclusive-open probe of discovery: a port that another program holds,
// or a path that is not a terminal device, is not listed.
#include <string>

namespace korven::link {

// Opens path non-blocking without becoming its controlling terminal, checks
// that it is a character device and a terminal, takes and gives back
// exclusive access, and closes it. Anything that is not a character device
// is refused before it is opened. Returns 0, or the errno of the failure
// (ENOTTY for a non-terminal).
int probePortExclusive(const std::string& path);

} // namespace korven::link
