#pragma once
#include <cstdint>

namespace korven::platform {

// Stands in for a window handle: something that receives numbered messages
// on the user-interface thread.
class MessageTarget {
public:
    // Synchronous: returns after the target has handled the message on the
    // UI thread (called directly when already on it).
    virtual std::intptr_t send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Queued to the UI thread; returns at once.
    virtual void post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

protected:
    ~MessageTarget() = default;
};

} // namespace korven::platform
