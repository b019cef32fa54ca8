#pragma once
// The card's connection, assembled once for the program, korvenctl and the
// benches: discovery, open, handshake and wiring of the open port to the
// modules (CConnectLogic), the watch on unplug, plug and resume, and the
// preparation of the information services. It borrows the application
// object; the application object outlives it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "link/ConnectFrame.h"
#include "link/ConnectLogic.h"
#include "link/LinkTexts.h"
#include "platform/EventLoop.h"

namespace korven {

class AppCore;

// The card's clock as the memo component gives it: two-digit year, month,
// day, hour, minute, second.
struct CardClock {
    int year2 = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Computer time minus card time, both read as local wall-clock times; the
// card's year is 2000 + year below 80, else 1900 + year. nullopt for a date
// that does not exist.
std::optional<std::chrono::seconds> clockOffsetOf(const CardClock& card, std::time_t computerNow);

// What preparing the information services found.
struct ServicesPrepared {
    bool connected = false;     // the connected flag after the re-initialisation
    bool clockRead = false;     // the card's clock answered (only with memos on)
    bool limitsRead = false;    // the phonebook limits answered
};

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
    // (its result does not stop the caller), copy the card's SIM mask, SIM
    // count and MMI version to the application object and tell the phonebook,
    // group and memo objects the version; when connected, read the card's
    // clock offset (memos on) and the phonebook limits.
    ServicesPrepared prepareServices();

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
