#pragma once
// A real device's exclusive flag goes with the last close of its port. The
// card keeps a descriptor of its pseudo-terminal's slave open (so the flag
// would outlive every host), so after each close of the slave it looks
// whether any other process still has it open, and clears the flag itself
// when none has: also when the host was killed.
#include <string>
#include <sys/types.h>

namespace korven::cardsim {

class LastCloseWatch {
public:
    LastCloseWatch() = default;
    LastCloseWatch(const LastCloseWatch&) = delete;
    LastCloseWatch& operator=(const LastCloseWatch&) = delete;
    ~LastCloseWatch() { stop(); }

    // Watches slavePath; heldSlave is the card's own descriptor of it,
    // opened before. False when the system cannot watch it.
    bool start(const std::string& slavePath, int heldSlave);
    void stop();
    // The descriptor to poll; -1 when not watching.
    int fd() const { return fd_; }
    // Reads what happened; clears the flag when no host has the port open.
    void service();

private:
    int fd_ = -1;
    int heldSlave_ = -1;
    dev_t device_ = 0;
};

// Whether a process other than this one has the character device open, by
// its /proc/<pid>/fd links (only processes whose links may be read count).
bool openElsewhere(dev_t device);

}  // namespace korven::cardsim
