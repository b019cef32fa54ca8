#pragma once
// What the connection needs of the main window: the status bar, the tray
// icon, the views and the main document's service commands. The GUI
// implements it on its frame; korvenctl on the console.
#include <cstdint>
#include <string_view>

namespace korven::platform {
class MessageTarget;
}

namespace korven::link {

class ConnectFrame {
public:
    // colour: 0x00BBGGRR, 0 = the pane's default.
    virtual void setPaneText(int pane, std::u16string_view text, std::uint32_t colour) = 0;
    virtual void setTrayIcon(int iconId) = 0;
    // Clears what the status views showed about the lost card.
    virtual void resetAfterDeviceLoss(int report) = 0;
    // The main document's Set enabled for its service commands.
    virtual void setServiceEnabled(int state) = 0;
    virtual void showConnectionView() = 0;
    // Asks the information window to close when it exists.
    virtual void requestInfoWindowClose() = 0;
    virtual void showMessage(std::u16string_view text) = 0;
    // The window that receives the port's unsolicited data.
    virtual platform::MessageTarget* portDataTarget() = 0;

protected:
    ~ConnectFrame() = default;
};

} // namespace korven::link
