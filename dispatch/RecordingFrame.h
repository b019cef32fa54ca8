#pragma once
// A main window without a window: it keeps what it is told (tray icon,
// information window state) and records every call in order. korvenctl
// monitor prints the calls; the tests compare them.
#include <functional>
#include <string>
#include <vector>

#include "dispatch/DispatchFrame.h"

namespace korven::dispatch {

struct FrameCall {
    enum class Kind {
        PaneText,        // pane, text, colour
        SignalIcon,      // id
        SyncEnabled,     // id = 0/1
        TrayIcon,        // id
        RingingStarted,  // blink timer started
        RingingStopped,  // blink timer killed
        MessageBox,      // text
        Command,         // id: command to the main window
        InfoCommand,     // id: command to the information window
    };
    Kind kind;
    int id = 0;  // pane index, icon, flag or command
    std::u16string text;
    status::Colour colour = status::kDefaultColour;
};

// "pane1=收到新短信", "pane5=未连接设备@240", "signal=163", "sync=1",
// "tray=179", "ringing=start", "box=…", "command=32773", "info=32785".
std::string describe(const FrameCall& call);
const char* kindName(FrameCall::Kind kind);

class RecordingFrame : public IDispatchFrame {
public:
    std::vector<FrameCall> calls;
    int currentTrayIcon = 158;
    bool infoExists = false;
    bool infoHidden = false;
    // Where updateAllViews goes (the hidden status view); may be empty.
    std::function<void(unsigned hint, const status::HintText&)> views;
    // Runs when command 32773 arrives, e.g. to open the information window.
    std::function<void(unsigned command)> onCommand;

    std::vector<std::string> described() const;

    void setPaneText(int pane, std::u16string_view text, status::Colour colour) override;
    void setSignalIcon(int iconId) override;
    void setSyncEnabled(int enabled) override;
    int trayIcon() override { return currentTrayIcon; }
    void setTrayIcon(int iconId) override;
    void startTimer(unsigned timerId, int periodMs) override;
    void killTimer(unsigned timerId) override;
    void messageBox(std::u16string_view text) override;
    bool infoWindowExists() override { return infoExists; }
    bool infoWindowHidden() override { return infoHidden; }
    void sendCommand(unsigned command) override;
    void sendInfoWindowCommand(unsigned command) override;
    void updateAllViews(unsigned hint, const status::HintText& text) override;
};

} // namespace korven::dispatch
