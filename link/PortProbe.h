#pragma once
// The exclusive-open probe of discovery: a port that another program holds,
// the user's own terminal, or a path that is not a terminal device, is not
// listed.
#include <optional>
#include <string>

#include "link/PortHolders.h"

namespace korven::link {

struct ProbeResult {
    ProbeResult(int error = 0, std::string why = {}, std::optional<PortHolder> holder = {})
        : error(error), why(std::move(why)), holder(std::move(holder)) {}
    int error = 0;                     // 0: the port may be listed, else an errno value
    std::string why;                   // a log line for the refusal, when there is more to say
    std::optional<PortHolder> holder;  // the other program that has the port, when it can be seen
};

// Refuses anything that is not a character device before opening it, and
// the controlling terminal and our own standard streams' terminal (EPERM).
// Otherwise opens it non-blocking without becoming its controlling
// terminal, checks that it is a terminal (ENOTTY) that no other program has
// open or locked (EBUSY, with its holder) or holds exclusively (EBUSY),
// takes exclusive access and gives it back, and closes it. An exclusive
// flag set by someone else is never cleared.
ProbeResult probePortExclusive(const std::string& path, const HolderSearch& holders = {});
// The same, asking a scan that serves every port of one discovery.
ProbeResult probePortExclusive(const std::string& path, PortHolderScan& holders);

} // namespace korven::link
