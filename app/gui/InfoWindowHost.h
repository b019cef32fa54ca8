#pragma once
// The information window as the main window sees it. The information window
// supplies the real one; until it exists the program runs without it.

#include <cstdint>

class QWidget;

namespace korven {
struct SmsRecord;
}

namespace korven::gui {

class InfoWindowHost {
public:
    virtual ~InfoWindowHost() = default;
    // Null while the window has not been opened.
    virtual QWidget* window() const = 0;
    // Opens it for the first time (prepares the card's information
    // services); false when it could not be opened.
    virtual bool open() = 0;
    // Sends a command to it (e.g. load messages).
    virtual void sendCommand(unsigned command) = 0;
    // A status report for a message sent from the window; ignored while it
    // is closed.
    virtual void statusReport(const SmsRecord& /*report*/) {}
    // Opens the window on the inbox with the message that is stored at that
    // index of that storage (a StorageLocation flag) selected, loading the
    // card's messages when it is not known yet. False when it is not found.
    virtual bool openMessage(std::uint16_t /*location*/, std::uint32_t /*index*/) { return false; }
    // The program ends with nobody to ask (a signal, a logout): the window
    // goes without questions, its unsaved data kept in a recovery copy.
    virtual void closeUnattended() {}
};

} // namespace korven::gui
