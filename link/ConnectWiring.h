#pragma once
// What the application object lends the connection: its port records and
// device state (never copied), the settings it read at start-up, and the
// modules the open port is handed to. Modules are reached through their
// set-port operations only, so the link needs none of their headers.
#include <filesystem>
#include <functional>

#include "contracts/Port.h"

namespace korven::platform {
class MessageTarget;
}

namespace korven::link {

struct PortRecords {
    PortAttr* main = nullptr;      // the AT port
    PortAttr* sub = nullptr;       // second AT port (multiplexing card)
    PortAttr* vmodem1 = nullptr;
    PortAttr* vmodem2 = nullptr;
    PortAttr* usbModem = nullptr;  // the card's modem port; its removal is the unplug
};

// The application object's device state.
struct DeviceState {
    int connected = 0;
    int simMask = 0;
    int simCount = 1;
    int mmiVersion = 1;
};

// Start-up settings, already corrected by their reader.
struct LinkSettings {
    int retryTimes = 1;       // >= 1
    int retryInternal = 1000; // ms, >= 0
    int useMux = 0;
    int manual = 0;
    int port = 12;
    int baud = 115200;
};

struct ConnectModules {
    IPort* mainPort = nullptr;
    IPort* subPort = nullptr;  // only with UseMux
    std::function<void(IPort*)> setSmsPort;
    std::function<void(IPort*)> setPhonebookPort;
    std::function<void(IPort*)> setGroupPort;
    std::function<void(IPort*)> setMemoPort;
    // The command router; hasRouter false means it was never created.
    bool hasRouter = false;
    std::function<void(IPort*, int second)> routerSetPort;
    std::function<void(platform::MessageTarget*, int, int, unsigned)> routerSetNotification;
    std::function<void()> routerStop;
};

struct AppLink {
    std::filesystem::path iniPath;  // KORVEN.ini
    LinkSettings settings;
    PortRecords records;
    DeviceState* state = nullptr;
    ConnectModules modules;
};

} // namespace korven::link
