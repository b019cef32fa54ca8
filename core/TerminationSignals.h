#pragma once
// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C, the end of a login session) end
// the programs in order instead of killing them with the port still marked
// exclusive: korvenctl releases the port at once and stops; korven turns the
// signal into its normal quit, with a deadline after which it releases the
// port and ends anyway.
#include <chrono>

namespace korven {

// Restores and releases every port the port component holds; must be
// async-signal-safe.
using PortRelease = void (*)();

// The port component's release among the loaded libraries (null when it is
// not loaded); look it up after the modules are created.
PortRelease findPortRelease();

// korvenctl: on a signal the ports are released and the signal then ends the
// process as it would have (exit status 128 + signal).
void stopOnTerminationSignals(PortRelease release);

// korven: the first signal is written, as one byte holding its number, to a
// pipe whose reading end is returned (-1 on failure) for the event loop. When
// the process still runs `grace` later, the ports are released and it ends
// with 128 + signal. Later signals are ignored while the quit runs.
int quitOnTerminationSignals(PortRelease release, std::chrono::milliseconds grace);

// Back to the handlers from before, the pipe closed and the deadline off.
void restoreTerminationSignals();

}  // namespace korven
