/*
 * Brings the card connection up and takes it down. Connect runs discovery, which fills the shared
 * port records from device names in the ini file, and then Toggle, which closes an existing
 * connection or opens the recorded ports and checks them. The connected flag in the application's
 * DeviceState decides which way Toggle goes, so callers that only want to connect or only want to
 * disconnect test it first. Arrival, removal and resume notifications end in the same Connect and
 * Toggle.
 */
#include "link/ConnectLogic.h"

#include <chrono>
#include <thread>

#include "link/LinkTexts.h"
#include "link/Text16.h"
#include "link/exchange/CardExchange.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

namespace korven::link {

// The last array element is reserved for the terminator, so 127 units fit and 128 are refused. A
// refused call leaves the whole record as it was, baud rate included.
bool setPortAttr(PortAttr* attr, std::u16string_view name, std::uint32_t baud) {
    if (!attr || name.size() >= std::size(attr->ComName)) return false;
    // Clearing the whole array supplies the terminator and removes the tail of a longer earlier
    // name.
    std::fill(std::begin(attr->ComName), std::end(attr->ComName), u'\0');
    std::copy(name.begin(), name.end(), attr->ComName);
    attr->BaudRate = baud;
    return true;
}

// The array size bounds the scan, so a name that fills the array without a terminator still ends
// there.
std::u16string portAttrName(const PortAttr* attr) {
    if (!attr) return {};
    std::size_t n = 0;
    while (n < std::size(attr->ComName) && attr->ComName[n] != u'\0') ++n;
    return {attr->ComName, n};
}

namespace {

// Ini sections are numbered from 1: sectionOf("DeviceGeneral", 2) gives "DeviceGeneral2".
std::string sectionOf(const char* base, int n) { return base + std::to_string(n); }

// OpenPorts skips a record without a name or with baud rate 0 instead of trying to open it.
bool usable(const PortAttr* attr) { return attr && attr->ComName[0] != u'\0' && attr->BaudRate != 0; }

} // namespace

CConnectLogic::CConnectLogic(AppLink& app, CMmiHandshake& handshake, CPortEnumerator& enumerator, LogSink* log)
    : app_(app), handshake_(handshake), enumerator_(enumerator), log_(log),
      sleep_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      now_([] { return std::chrono::steady_clock::now(); }) {}

void CConnectLogic::log(std::u16string_view text) {
    if (log_) log_->logLine(text);
}

// An empty lookup result means the id is unknown, so the built-in text stands in, as it does when
// no lookup is set.
std::u16string CConnectLogic::text(LinkTextId id, std::u16string_view builtIn) const {
    std::u16string translated = texts_ ? texts_(id) : std::u16string();
    return translated.empty() ? std::u16string(builtIn) : translated;
}

void CConnectLogic::pane(int index, std::u16string_view text, std::uint32_t colour) {
    if (frame_) frame_->setPaneText(index, text, colour);
}

void CConnectLogic::pause(int ms) {
    if (ms > 0) sleep_(ms);
}

// A port closed 200 ms ago waits the remaining 300 ms; after 500 ms or more there is no wait. The
// mark is used up here, so a second call without a new mark returns at once.
void CConnectLogic::settle() {
    if (!settleFrom_) return;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now_() - *settleFrom_).count();
    if (since < kCloseSettleMs) pause(static_cast<int>(kCloseSettleMs - since));
    settleFrom_.reset();
}

// Manual mode skips CheckModem altogether; OpenPorts then fills the main record from the settings.
// Call this only while disconnected, because Toggle would otherwise close the connection.
void CConnectLogic::Connect() {
    log(u"Connect.");
    enumerator_.setLogWriter(log_);
    enumerator_.EnumPort(nullptr, nullptr, 1);
    if (app_.settings.manual != 0 || CheckModem()) Toggle(1);
}

// The baud rate is set last because the finders write the records too: findSerialUsbModemComm puts
// 115200 into the main record, which the configured rate then replaces. The usbModem record keeps
// 115200.
bool CConnectLogic::CheckModem() {
    log(u"CheckModem...");
    if (!findSerialUsbModemComm()) return false;
    if (app_.settings.useMux != 0 && !findSerialMuxComm()) return false;

    const int baud = platform::profileInt(app_.iniPath, "DeviceBaudRate", "BaudRate", 115200);
    auto setBaud = [baud](PortAttr* attr) {
        if (attr) attr->BaudRate = static_cast<std::uint32_t>(baud);
    };
    setBaud(app_.records.main);
    if (app_.settings.useMux != 0) {
        setBaud(app_.records.sub);
        setBaud(app_.records.vmodem1);
        setBaud(app_.records.vmodem2);
    }
    return true;
}

// Tries DeviceGeneral1, DeviceGeneral2 and so on, and stops at the first name that discovery
// knows. Port number 0 stands for not found.
bool CConnectLogic::findSerialUsbModemComm() {
    const int count = platform::profileInt(app_.iniPath, "DeviceCount", "Count", 1);
    int number = 0;
    for (int n = 1; n <= count && number == 0; ++n) {
        const std::u16string device =
            platform::profileString(app_.iniPath, sectionOf("DeviceGeneral", n), "Device", u"QlxModem");
        number = enumerator_.findByFriendlyName(device.c_str(), 0);
        // Remembers which section matched, since findSerialMuxComm reads the DeviceMux section of
        // the same number.
        if (number != 0) deviceIndex_ = n;
    }
    const PortInfo* port = number ? enumerator_.byNumber(number) : nullptr;
    if (!port) {
        log(u"FindSerialUsbModemComm failed.");
        // The card is there but another program has it: say who.
        if (const auto* held = heldCardPort()) {
            log(held->text);
            pane(kPaneMessage, held->text, kColourDefault);
        } else {
            pane(kPaneMessage, text(kIdDeviceNotFound, kTextDeviceNotFound), kColourDefault);
        }
        return false;
    }
    const std::u16string_view name = portInfoText(port->PortName);
    setPortAttr(app_.records.main, name, 115200);
    setPortAttr(app_.records.usbModem, name, 115200);
    log(u"m_pPortAttrMain->ComName = " + portAttrName(app_.records.main) + u" ");
    log(u"m_pPortAttrUsbModem->ComName = " + portAttrName(app_.records.usbModem) + u" ");
    return true;
}

// Walks the same sections in the same order as the search that failed, so the first configured
// device that is held gets reported.
const CPortEnumerator::HeldPort* CConnectLogic::heldCardPort() const {
    const int count = platform::profileInt(app_.iniPath, "DeviceCount", "Count", 1);
    for (int n = 1; n <= count; ++n) {
        const std::u16string device =
            platform::profileString(app_.iniPath, sectionOf("DeviceGeneral", n), "Device", u"QlxModem");
        if (const auto* held = enumerator_.findHeldByFriendlyName(device.c_str(), 0)) return held;
    }
    return nullptr;
}

// Needs deviceIndex_ from findSerialUsbModemComm, so it runs second. Only the first serial and the
// first modem name are looked up; the others are just logged. Both must be found, or neither
// record is changed.
bool CConnectLogic::findSerialMuxComm() {
    const std::string section = sectionOf("DeviceMux", deviceIndex_);
    auto readNames = [&](const char* countKey, const char* nameKey, const char* logName) {
        std::vector<std::u16string> names;
        const int count = platform::profileInt(app_.iniPath, section, countKey, 2);
        for (int i = 1; i <= count; ++i) {
            names.push_back(platform::profileString(app_.iniPath, section, nameKey + std::to_string(i), u""));
            // Keys count from 1 but the log from 0: DeviceSer1 appears as strDeviceArraySer[0].
            log(u16(logName) + u"[" + u16(i - 1) + u"] = " + names.back() + u" ");
        }
        return names;
    };
    const auto serial = readNames("DeviceSerCount", "DeviceSer", "strDeviceArraySer");
    const auto modem = readNames("DeviceModCount", "DeviceMod", "strDeviceArrayMod");
    const int serialPort = serial.empty() ? 0 : enumerator_.findByFriendlyName(serial.front().c_str(), 0);
    const int modemPort = modem.empty() ? 0 : enumerator_.findByFriendlyName(modem.front().c_str(), 0);
    if (serialPort == 0 || modemPort == 0) {
        log(u"Mux,FindSerialMuxComm failed.");
        pane(kPaneMessage, text(kIdMuxDriverMissing, kTextMuxDriverMissing), kColourDefault);
        return false;
    }
    const PortInfo* s = enumerator_.byNumber(serialPort);
    const PortInfo* m = enumerator_.byNumber(modemPort);
    // The main record moves from the card's modem port to the multiplexer's serial port, while
    // usbModem keeps the former so that its removal is still recognised. The present baud rate is
    // passed back in because setPortAttr overwrites it.
    setPortAttr(app_.records.main, portInfoText(s->PortName), app_.records.main ? app_.records.main->BaudRate : 0);
    setPortAttr(app_.records.vmodem1, portInfoText(m->PortName),
                app_.records.vmodem1 ? app_.records.vmodem1->BaudRate : 0);
    return true;
}

void CConnectLogic::Toggle(int report) {
    if (!frame_) return;
    frame_->setTrayIcon(kIconNoDevice);
    pane(kPaneMessage, u" ", kColourDefault);

    // The flag is read before anything opens or closes, so one call does exactly one of the two
    // directions. resetAfterDeviceLoss runs even when report is 0; only the pane text depends on
    // it.
    if (app_.state->connected) {
        ClosePorts();
        frame_->setTrayIcon(kIconNoDevice);
        frame_->resetAfterDeviceLoss(report);
        if (report) pane(kPaneConnection, text(kIdNoDevice, kTextNoDevice), kColourDisconnected);
        frame_->setServiceEnabled(0);
        return;
    }

    const bool opened = OpenPorts() != 0;
    if (opened && CheckAT()) {
        pane(kPaneConnection, text(kIdConnected, kTextConnected), kColourConnected);
        frame_->setTrayIcon(kIconConnected);
        frame_->setServiceEnabled(1);
        return;
    }
    // A port that opened but did not pass the handshake or "AT" is closed
    // again: a failed connection leaves no port open and delivering.
    IPort* main = app_.modules.mainPort;
    // A failed handshake makes OpenPorts return 0 although the main port is open, so opened alone
    // would miss that case.
    if (opened || (main && main->isOpen())) ClosePorts();
    pane(kPaneMessage, text(kIdConnectFailed, kTextConnectFailed), kColourDefault);
}

// Runs after OpenPorts, which sets the connected flag tested here. Any outcome other than Ok makes
// Toggle close the ports again.
bool CConnectLogic::CheckAT() {
    IPort* port = app_.modules.mainPort;
    if (!app_.modules.hasRouter || !app_.state->connected || !port) return false;
    // The catalogue's "AT" is sent without waiting; its late answer would
    // then be taken for the reply of whatever command comes next.
    atlink::ExchangeBudget budget;
    budget.readWaitMs = kCheckAtTimeoutMs;
    budget.overallMs = kCheckAtTimeoutMs;
    return atlink::exchange(*port, "AT\r\n", budget).status == atlink::ExchangeStatus::Ok;
}

// Tries at least once, even with a count of 0. The pause follows each failure, the last included:
// 3 tries at 1000 ms spend 3 seconds pausing, on the calling thread.
bool CConnectLogic::openWithRetries(IPort* port, const PortAttr* attr) {
    const int attempts = app_.settings.retryTimes < 1 ? 1 : app_.settings.retryTimes;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (port->open(attr)) return true;
        // Each new attempt starts from a closed port, whatever the failed open left behind.
        port->close();
        pause(app_.settings.retryInternal);
    }
    port->close();
    return false;
}

std::u16string CConnectLogic::manualPortName() const {
    // A device path in Setting/port names the device itself; a number names
    // the discovered port of that number.
    const std::u16string text = platform::profileString(app_.iniPath, "Setting", "port", u"");
    if (!text.empty() && text.front() == u'/') return text;
    if (const PortInfo* port = enumerator_.byNumber(app_.settings.port)) return std::u16string(portInfoText(port->PortName));
    // When discovery has no port of that number, the name is built from it: 12 gives "COM12".
    return u"COM" + u16(app_.settings.port);
}

// Call only after checkReady succeeded, since the SIM and version values come from that handshake.
// Modules whose setter is empty are passed over.
void CConnectLogic::wireConnectedPort(IPort* port) {
    auto& m = app_.modules;
    auto& state = *app_.state;
    state.simMask = handshake_.simMask();
    state.mmiVersion = handshake_.mmiVersion();
    state.simCount = handshake_.simCount();
    for (auto* setPort : {&m.setSmsPort, &m.setPhonebookPort, &m.setGroupPort, &m.setMemoPort})
        if (*setPort) (*setPort)(port);
    // The second argument tells the router which port it gets: 0 for the main port, 1 for the
    // second.
    if (m.hasRouter && m.routerSetPort) m.routerSetPort(port, 0);
    state.connected = 1;
}

// Closes what is open, then opens the second port when multiplexing is on, and the main port last.
// Without a main port nothing is touched and the present flag is returned.
int CConnectLogic::OpenPorts() {
    auto& m = app_.modules;
    auto& state = *app_.state;
    platform::MessageTarget* target = frame_ ? frame_->portDataTarget() : nullptr;
    if (!m.mainPort) return state.connected;

    // isOpen has to be asked before the close. A port that was already closed sets no new mark,
    // but settle still honours one left by ClosePorts or onPortArrival.
    if (m.mainPort->isOpen()) markSettleStart();
    m.mainPort->close();
    settle();

    if (app_.settings.useMux != 0 && m.subPort) {
        if (m.subPort->isOpen()) markSettleStart();
        m.subPort->close();
        settle();
        if (usable(app_.records.sub)) {
            // The second port gets no handshake; opening it is enough to set the flag for now.
            if (openWithRetries(m.subPort, app_.records.sub)) {
                if (m.hasRouter && m.routerSetPort) m.routerSetPort(m.subPort, 1);
                state.connected = 1;
            } else {
                state.connected = 0;
            }
        }
    }

    // Done at each open, so manual mode replaces whatever name and rate discovery left in the main
    // record.
    if (app_.settings.manual != 0)
        setPortAttr(app_.records.main, manualPortName(), static_cast<std::uint32_t>(app_.settings.baud));

    if (usable(app_.records.main)) {
        if (!openWithRetries(m.mainPort, app_.records.main)) {
            state.connected = 0;
        } else {
            m.mainPort->setNotification(target, 0, 0, platform::kMsgPortData);
            handshake_.setPort(m.mainPort);
            // The handshake result replaces the flag set by the second port: if that one opened
            // but the card does not answer here, the result is 0.
            state.connected = handshake_.checkReady();
            if (state.connected) wireConnectedPort(m.mainPort);
        }
    }

    if (state.connected && m.hasRouter && m.routerSetNotification)
        m.routerSetNotification(target, 0, 0, platform::kMsgPortData);
    return state.connected;
}

// The router stops first, while the ports it was handed are still open. The flag is cleared in
// every case, so the next Toggle connects.
void CConnectLogic::ClosePorts() {
    auto& m = app_.modules;
    if (m.hasRouter && m.routerStop) m.routerStop();
    // The router may not hold the main port yet (a first connection that
    // failed its handshake); notifications stop before the port closes.
    if (m.mainPort) m.mainPort->stopNotification();
    if (app_.settings.useMux != 0 && m.subPort) m.subPort->close();
    if (m.mainPort) m.mainPort->close();
    app_.state->connected = 0;
    // The next open waits what remains; a program that ends now waits not.
    markSettleStart();
}

// Changes only the flag, not the ports or the status display. After a failed check the port may
// still be open; the next Toggle then connects, and OpenPorts closes it first.
int CConnectLogic::IsDeviceReady(int showMessage) {
    handshake_.setPort(app_.modules.mainPort);
    const int ready = handshake_.checkReady();
    app_.state->connected = ready;
    if (!ready && showMessage && frame_) frame_->showMessage(text(kIdDeviceNoAnswer, kTextDeviceNoAnswer));
    return ready;
}

// Any arriving port starts a new discovery, not just the card's. The mark comes before Connect so
// that OpenPorts gives the new device its settle time.
void CConnectLogic::onPortArrival() {
    if (!app_.modules.mainPort) return;
    markSettleStart();
    if (!app_.state->connected) Connect();
}

// A null record never matches, unlike an empty one. Manual mode does not fill usbModem, so while
// that record is empty every removal counts as the card's.
bool CConnectLogic::removalMatches(std::u16string_view removedName) const {
    // An empty record matches every removal, as an unset name always did.
    // A set name must be the removed device itself: "/dev/ttyUSB1" is not
    // part of "/dev/ttyUSB10".
    auto matches = [removedName](const PortAttr* attr) {
        if (!attr) return false;
        const std::u16string name = portAttrName(attr);
        return name.empty() || name == removedName;
    };
    if (matches(app_.records.usbModem)) return true;
    if (app_.settings.useMux != 0)
        return matches(app_.records.main) || matches(app_.records.sub) || matches(app_.records.vmodem1);
    return false;
}

void CConnectLogic::onPortRemoval(std::u16string_view removedName) {
    if (!app_.modules.mainPort || !frame_) return;
    if (!removalMatches(removedName)) return;
    // Toggle would connect if the flag were already 0, hence the test.
    if (app_.state->connected) Toggle(1);
    frame_->showConnectionView();
    // Written after Toggle, which blanks this pane.
    pane(kPaneMessage, text(kIdDeviceNotFound, kTextDeviceNotFound), kColourDefault);
    frame_->requestInfoWindowClose();
}

// A connection whose flag is still set is left alone. No settle mark is set here, so only one from
// an earlier close or arrival delays the open.
void CConnectLogic::onResume() {
    if (!app_.modules.mainPort || !frame_) return;
    if (!app_.state->connected) Connect();
}

} // namespace korven::link
