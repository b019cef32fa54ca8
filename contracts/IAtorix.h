#pragma once
// The AT command router: turns a catalogue identifier plus an optional
// UTF-16 parameter into one AT command line and sends it on the main or the
// second port with the identifier's reply time. The operations keep their
// slot order; the caller owns the object and ends it with release().
#include <cstdint>

namespace korven {
class IPort;
namespace platform { class MessageTarget; }

class IAtorix {
public:
    // second != 0: port becomes the second port (notification replies);
    // second == 0: port becomes the main port. Returns 1.
    virtual int setPort(IPort* port, int second) = 0;                                   // 1
    // Returns what the chosen port's sendCommand returned, or null when
    // nothing was sent (no main port, unknown parameter shape, a parameter
    // that would break out of its line, or a line too long for the buffer).
    virtual const char* send(int id, std::int32_t unused, const char16_t* param, int paramLength) = 0; // 2
    // Forwards to the second port (when set), then the main port. Returns 1.
    virtual int setNotification(platform::MessageTarget* target, int a, int b, unsigned message) = 0;   // 3
    // Stops notifications: second port (when set) first, then the main port. Returns 1.
    virtual int stop() = 0;                                                              // 4
    // Destroys the router; the ports are not touched.
    virtual void release() = 0;                                                          // 5

protected:
    ~IAtorix() = default;
};

} // namespace korven

// Non-zero on success; *out receives a new router with no ports set.
extern "C" int CreateAtorix(korven::IAtorix** out);
