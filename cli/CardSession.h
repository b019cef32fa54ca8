#pragma once
// A korvenctl command's connection to the card, made as the program makes
// it: start-up spine (settings, modules), discovery, open, handshake, then
// the information services' preparation (re-initialise, handshake version to
// the phonebook, group and memo objects). Commands then use the modules.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppCore.h"

namespace korven::platform {
class MessageHandlers;
class PollEventLoop;
}  // namespace korven::platform

namespace korven::cli {

class CardSession {
public:
    CardSession();
    ~CardSession();
    CardSession(const CardSession&) = delete;
    CardSession& operator=(const CardSession&) = delete;

    // True when the card answered the handshake; else error() says why.
    // prepareServices: also re-initialise and hand the handshake version to
    // the phonebook, group and memo objects, as opening the information
    // window does.
    bool connect(bool prepareServices = true);
    const std::string& error() const { return error_; }
    // What the main window would show: a status pane's text, the tray icon.
    std::string paneText(int pane) const;
    int trayIcon() const;

    AppCore& core();
    const link::DeviceState& device();
    // SIM slot 1..4 usable: slot 1 also when the card reported mask 0.
    bool simAvailable(int slot);
    // The console's stand-in for the main window: what the card sends on its
    // own arrives here (message 1226) while loop() runs.
    platform::MessageHandlers& portDataTarget();
    platform::PollEventLoop& loop();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::string error_;
};

} // namespace korven::cli
