#pragma once
// Asks the card whether its man-machine interface is ready and learns the
// MMI version and the SIM slots from the answer, over the port's raw read
// and write (never the command router).
#include "link/MmiReply.h"

namespace korven {
class IPort;
}

namespace korven::link {

class CMmiHandshake {
public:
    static constexpr int kReplyBuffer = 128;
    // The answer may take 5 x 200 ms in all, however many reads bring it.
    static constexpr int kReads = 5;
    static constexpr int kReadTimeoutMs = 200;

    // The port is lent by each user before each use; never owned.
    void setPort(IPort* port) { port_ = port; }
    void clearPort() { port_ = nullptr; }

    // Sends one line and waits for its final answer: 1 or 0.
    int exchange(const char* line);
    // 0 when the port is not open; else the answer to AT##MMIREADY?.
    int checkReady();
    // AT+SIND=0 then ATE0; 0 as soon as one fails, else checkReady().
    int reinitialise();

    int simMask() const { return state_.simMask; }
    int simCount() const { return state_.simCount; }
    int mmiVersion() const { return state_.version; }

private:
    IPort* port_ = nullptr;
    MmiVersion state_;
};

} // namespace korven::link
