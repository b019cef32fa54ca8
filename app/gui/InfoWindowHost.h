#pragma once
// The information window as the main window sees it. The information window
// supplies the real one; until it exists the program runs without it.

class QWidget;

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
};

} // namespace korven::gui
