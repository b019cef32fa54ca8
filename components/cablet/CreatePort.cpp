#include <new>

#include "components/cablet/SerialPort.h"

extern "C" __attribute__((visibility("default"))) int CreatePort(korven::IPort** out, int version) {
    if (!out || version != 1) return 0;
    *out = new (std::nothrow) korven::cablet::SerialPort();
    return *out ? 1 : 0;
}
