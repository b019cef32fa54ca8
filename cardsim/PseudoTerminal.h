#pragma once
// The card's end of a pseudo-terminal. The card keeps its own descriptor of
// the slave side open, so a host that closes the port does not hang up the
// card; closing the master (unplug) hangs up the host.
#include <string>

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

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

} // namespace korven::cardsim
