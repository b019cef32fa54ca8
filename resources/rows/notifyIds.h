#pragma once
// Names for the string-table ids of notices and korvenctl monitor --exec
// (texts in rows/notify.inc).

namespace korven::resources {

enum NotifyStringId : unsigned {
    kStrMessageFrom = 64500,  // %1 sender
    kStrCallFrom = 64501,  // %1 caller
    kStrIncomingCall = 64502,
    kStrStorageNearlyFull = 64503,  // %1 used, %2 total
    kStrStorageAdvice = 64504,
    kCliCommandExited = 64520,  // %s command, %s status
    kCliCommandSignalled = 64521,  // %s command, %s signal
    kCliCommandTimedOut = 64522,  // %s command, %s seconds
    kCliCommandNotStarted = 64523,  // %s command, %s reason
    kCliMessageLeftOut = 64524,  // %s waiting
};

}  // namespace korven::resources
