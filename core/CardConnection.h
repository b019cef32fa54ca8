#pragma once
// The card's connection, assembled once for the program, korvenctl and the
// benches: discovery, open, handshake and wiring of the open port to the
// modules (CConnectLogic), the watch on unplug, plug and resume, and the
// preparation of the information services. It borrows the application
// object; the application object outlives it.
#include <functional>
#include <memory>

#include "link/ConnectFrame.h"
#include "link/ConnectLogic.h"
#include "link/LinkTexts.h"
#include "platform/EventLoop.h"

namespace korven {

class AppCore;

class CardConnection {
public:
    explicit CardConnection(AppCore& core);
    ~CardConnection();
    CardConnection(const CardConnection&) = delete;
    CardConnection& operator=(const CardConnection&) = delete;

    link::CConnectLogic& logic() { return *logic_; }
    link::CMmiHandshake& handshake() { return *handshake_; }
    link::CPortEnumerator& enumerator() { return *enumerator_; }

    // The frame shows what the connection does; without one nothing connects.
    void setFrame(link::ConnectFrame* frame) { logic_->setFrame(frame); }
    void setTextLookup(link::TextLookup lookup) { logic_->setTextLookup(std::move(lookup)); }

    // Discovery, then connection; true when the card is connected.
    bool connect();

    // Run before the information services are used (opening the information
    // window, a korvenctl card command): re-initialise through the handshake
    // (its result does not stop the caller), then hand what it found to the
    // application object and the modules, with the card's clock offset and
    // phonebook limits while connected.
    void prepareServices();
    // The handshake's view of the card into the device state, after a
    // readiness check that repeated it.
    void takeHandshakeFacts();

    // Follows unplug, plug and resume on loop. lost runs after a removal or
    // a hang-up has ended the connection.
    void watchDevices(platform::EventLoop& loop, std::function<void()> lost = {});
    // A hang-up that no watcher reported (no udev, no registry) ends the
    // connection as a removal would; true when it did.
    bool noticeHangUp();

private:
    struct Watchers;
    struct LogAdapter;

    AppCore& core_;
    std::unique_ptr<LogAdapter> log_;
    std::unique_ptr<link::CMmiHandshake> handshake_;
    std::unique_ptr<link::CPortEnumerator> enumerator_;
    std::unique_ptr<link::CConnectLogic> logic_;
    std::unique_ptr<Watchers> watchers_;
};

} // namespace korven
