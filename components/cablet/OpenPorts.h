#pragma once
// The ports this process holds, kept where a signal handler can reach them:
// a process that is told to end (SIGTERM, SIGINT, SIGHUP) gives each one back
// as close would, its settings restored and its exclusive flag cleared,
// even when it was in the middle of a read.
#include <termios.h>

namespace korven::cablet {

// Remembers an open port and the settings to put back.
void rememberOpenPort(int fd, const termios& found);
// The port is closed or gone.
void forgetOpenPort(int fd);
// Restores and releases every remembered port; async-signal-safe.
void releaseOpenPorts() noexcept;

}  // namespace korven::cablet
