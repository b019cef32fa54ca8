#include <new>

#include "components/cablet/OpenPorts.h"
#include "components/cablet/SerialPort.h"

extern "C" __attribute__((visibility("default"))) int CreatePort(korven::IPort** out, int version) {
    if (!out || version != 1) return 0;
    *out = new (std::nothrow) korven::cablet::SerialPort();
    return *out ? 1 : 0;
}

// The programs find this by name, as they find CreatePort, and call it from
// their handler of SIGTERM, SIGINT and SIGHUP: every open port is restored
// and its exclusive flag cleared. Async-signal-safe.
extern "C" __attribute__((visibility("default"))) void CabletReleasePorts() { korven::cablet::releaseOpenPorts(); }
