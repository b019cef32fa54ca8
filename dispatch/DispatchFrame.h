#pragma once
// The main window services the dispatcher of the card's unsolicited results
// uses, beyond the status panes it shares with the status model. The Qt
// main window implements it; tests and korvenctl record it.
#include <string_view>

#include "contracts/ISms.h"

#include "status/HintText.h"
#include "status/StatusFrame.h"

namespace korven::dispatch {

inline constexpr unsigned kCmdInfoSync = 32773;      // opens, shows or hides the information window
inline constexpr unsigned kCmdLoadMessages = 32785;  // the information window loads the card's messages
inline constexpr unsigned kBlinkTimerId = 808;
inline constexpr int kBlinkPeriodMs = 500;
inline constexpr int kTrayIconRinging = 179;

class IDispatchFrame : public status::IStatusFrame {
public:
    virtual int trayIcon() = 0;
    virtual void setTrayIcon(int iconId) = 0;
    virtual void startTimer(unsigned timerId, int periodMs) = 0;
    virtual void killTimer(unsigned timerId) = 0;
    // Modal, one OK button, the application name as caption.
    virtual void messageBox(std::u16string_view text) = 0;
    virtual bool infoWindowExists() = 0;
    virtual bool infoWindowHidden() = 0;
    // A command to the main window itself, handled before this returns when
    // its enable rule allows it, as a menu choice would be.
    virtual void sendCommand(unsigned command) = 0;
    // A command to the information window, handled before this returns.
    virtual void sendInfoWindowCommand(unsigned command) = 0;
    // The main document's update of all its views with a received text.
    virtual void updateAllViews(unsigned hint, const status::HintText& text) = 0;
    // A decoded status report, for the sent message it is about.
    virtual void statusReportArrived(const SmsRecord& /*report*/) {}

protected:
    ~IDispatchFrame() = default;
};

} // namespace korven::dispatch
