#include "components/cablet/OpenPorts.h"

#include <array>
#include <atomic>
#include <sys/ioctl.h>

namespace korven::cablet {
namespace {

// A program holds one or two ports; a few more slots cost nothing.
struct Slot {
    std::atomic<int> fd{-1};
    termios found{};
};
std::array<Slot, 8> g_slots;

}  // namespace

// A slot being filled: the handler skips it.
constexpr int kFilling = -2;

void rememberOpenPort(int fd, const termios& found) {
    for (Slot& slot : g_slots) {
        int expected = -1;
        if (!slot.fd.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
        slot.found = found;
        slot.fd.store(fd, std::memory_order_release);
        return;
    }
}

void forgetOpenPort(int fd) {
    for (Slot& slot : g_slots) {
        int expected = fd;
        if (slot.fd.compare_exchange_strong(expected, -1, std::memory_order_acq_rel)) return;
    }
}

void releaseOpenPorts() noexcept {
    for (Slot& slot : g_slots) {
        const int fd = slot.fd.exchange(-1, std::memory_order_acq_rel);
        if (fd < 0) continue;
        // tcsetattr and ioctl are safe in a signal handler.
        ::tcsetattr(fd, TCSANOW, &slot.found);
        ::ioctl(fd, TIOCNXCL);
    }
}

}  // namespace korven::cablet
