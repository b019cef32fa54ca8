#pragma once
// The card's end of a pseudo-terminal. The card keeps its own descriptor of
// the slave side open, so a host that closes the port does not hang up the
// card; closing the master (unplug) hangs up the host. The exclusive flag a
// host sets goes with the last host's close, as on a real device.
#include <string>

#include "cardsim/LastCloseWatch.h"

namespace korven::cardsim {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal() { close(); }

    // Opens a new raw-mode pair; false with the reason in *why.
    bool open(std::string* why);
    void close();
    bool isOpen() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // Poll this (-1 when there is none) and call serviceHosts when readable.
    int hostWatch() const { return hosts_.fd(); }
    void serviceHosts() { hosts_.service(); }

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
    LastCloseWatch hosts_;
};

} // namespace korven::cardsim
