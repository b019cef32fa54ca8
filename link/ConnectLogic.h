#pragma once
// Finds the card among the discovered ports, opens and checks it, wires the
// open port to every module, shows the state on the main window, and tears
// the connection down when the card goes. Qt-free: the window is reached
// through ConnectFrame, the application object through AppLink.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/ConnectFrame.h"
#include "link/ConnectWiring.h"
#include "link/LinkTexts.h"
#include "link/LogSink.h"
#include "link/MmiHandshake.h"
#include "link/PortEnumerator.h"

namespace korven::link {

class CConnectLogic {
public:
    // Blocks the calling (user-interface) thread for ms milliseconds.
    using Sleeper = std::function<void(int ms)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A port closed (or a device plugged) this recently is given the rest
    // of this time before it is opened again.
    static constexpr int kCloseSettleMs = 500;
    // An "AT" that gets no final answer within this time fails the check.
    static constexpr int kCheckAtTimeoutMs = 1000;

    CConnectLogic(AppLink& app, CMmiHandshake& handshake, CPortEnumerator& enumerator, LogSink* log);

    // The frame exists from the connection view's first update on; without
    // it Toggle does nothing.
    void setFrame(ConnectFrame* frame) { frame_ = frame; }
    // Texts in the user's language; without one the built-in texts show.
    void setTextLookup(TextLookup lookup) { texts_ = std::move(lookup); }
    void setSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }
    void setClock(Clock clock) { now_ = std::move(clock); }

    // Discovery, then Toggle(1) when the card is found or manual mode is on.
    void Connect();
    // Finds the card's ports by friendly name and fills the port records.
    bool CheckModem();
    // Connects when disconnected, disconnects when connected; report makes a
    // disconnection show its status text.
    void Toggle(int report);
    // "AT" on the main port, its answer awaited; fails without a router or
    // a connection, and unless the card answers OK in time.
    bool CheckAT();

    // The application object's open and close of the ports.
    int OpenPorts();
    void ClosePorts();

    // Runs the readiness check on the main port and keeps it as the
    // connected flag; shows the no-answer message when asked.
    int IsDeviceReady(int showMessage);

    // Device changes, from the system's device and power notifications.
    void onPortArrival();
    void onPortRemoval(std::u16string_view removedName);
    void onResume();

    int deviceIndex() const { return deviceIndex_; }

private:
    void log(std::u16string_view text);
    void pane(int index, std::u16string_view text, std::uint32_t colour);
    std::u16string text(LinkTextId id, std::u16string_view builtIn) const;
    void pause(int ms);
    // Waits what remains of the settle time since the last close or plug.
    void settle();
    void markSettleStart() { settleFrom_ = now_(); }
    bool findSerialUsbModemComm();
    // The card's port when discovery left it out because another program holds it.
    const CPortEnumerator::HeldPort* heldCardPort() const;
    bool findSerialMuxComm();
    std::u16string manualPortName() const;
    bool openWithRetries(IPort* port, const PortAttr* attr);
    void wireConnectedPort(IPort* port);
    bool removalMatches(std::u16string_view removedName) const;

    AppLink& app_;
    CMmiHandshake& handshake_;
    CPortEnumerator& enumerator_;
    LogSink* log_;
    TextLookup texts_;
    ConnectFrame* frame_ = nullptr;
    Sleeper sleep_;
    Clock now_;
    std::optional<std::chrono::steady_clock::time_point> settleFrom_;
    int deviceIndex_ = 0;
};

// ComName holds at most 127 units: a longer name is refused, not cut.
bool setPortAttr(PortAttr* attr, std::u16string_view name, std::uint32_t baud);
std::u16string portAttrName(const PortAttr* attr);

} // namespace korven::link
