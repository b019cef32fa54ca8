#pragma once
// The port component's contract: every byte that reaches the card passes
// through an IPort. The operations keep their slot order; callers own the
// object and end it with release().
#include <cstddef>
#include <cstdint>

namespace korven::platform { class MessageTarget; }

namespace korven {

// Handed to IPort::open. On Windows ComName was "COM%d"; here it is the
// device path (e.g. /dev/ttyUSB2 or a pseudo-terminal), NUL-terminated.
struct PortAttr {
    std::uint32_t reserved;     // always 0
    char16_t ComName[128];
    std::uint32_t BaudRate;
};
static_assert(sizeof(PortAttr) == 264);
static_assert(offsetof(PortAttr, ComName) == 4);
static_assert(offsetof(PortAttr, BaudRate) == 260);

class IPort {
public:
    virtual int setLogFile(const char16_t* path) = 0;                          // 1
    virtual int closeLogFile() = 0;                                            // 2
    virtual int open(const PortAttr* attr) = 0;                                // 3
    virtual int purge() = 0;                                                   // 4
    virtual int isOpen() = 0;                                                  // 5
    virtual int read(char* buffer, int capacity, int* count, int timeoutMs) = 0; // 6
    virtual int write(const char* bytes, int length, int flags) = 0;           // 7
    // Writes line; with timeoutMs > 0 returns the reply collected up to a
    // final result (or the time-out) as NUL-terminated text owned by the port
    // until its next call, or null. With 0 returns at once (null); the reply
    // goes to the notification target.
    virtual const char* sendCommand(const char* line, int timeoutMs, int raw) = 0; // 8
    virtual int setNotification(platform::MessageTarget* target, int, int, unsigned message) = 0; // 9
    virtual int stopNotification() = 0;                                        // 10
    virtual int close() = 0;                                                   // 11
    virtual void release() = 0;                                                // 12
    // Bytes an exchange read that belong to the notification target (the
    // card's unsolicited lines, what came before or after a reply): queued
    // behind what is already owed and delivered once no read or command is
    // in progress, in order.
    virtual int handBack(const char* bytes, int length) = 0;                   // 13
    // An exchange holds the port from its command to its reply's end (on 1,
    // released on 0; holds nest): meanwhile nothing is delivered to the
    // notification target and the port's watch leaves the bytes to the
    // exchange, even when the exchange lets the event loop paint between
    // its reads. A port that delivers nothing by itself need not do more.
    virtual int hold(int /*on*/) { return 1; }  // 14

protected:
    ~IPort() = default;
};

} // namespace korven

extern "C" int CreatePort(korven::IPort** out, int version);
