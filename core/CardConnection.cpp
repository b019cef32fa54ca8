/*
 * Ties the handshake, the port enumerator and the connect logic to one AppCore and turns device
 * events into calls on that logic. The connected flag in core.device() is the shared result:
 * connect, the removal callback and noticeHangUp read it after calling the logic to learn what
 * happened.
 */
#include "core/CardConnection.h"

#include "core/AppCore.h"
#include "core/InfoServices.h"
#include "link/DeviceWatcher.h"
#include "link/ResumeWatcher.h"
#include "platform/LocalTime.h"

namespace korven {

struct CardConnection::LogAdapter final : link::LogSink {
    explicit LogAdapter(CLogWriter& writer) : writer(writer) {}
    void logLine(std::u16string_view text) override { writer.WriteText(3, text); }
    CLogWriter& writer;
};

struct CardConnection::Watchers {
    std::unique_ptr<link::DeviceWatcher> devices;
    std::unique_ptr<link::ResumeWatcher> resume;
    std::function<void()> lost;
};

// The logic borrows the handshake, the enumerator and the log adapter, so the header declares them
// before logic_: they are built earlier and destroyed later. appLink takes the module pointers as
// they are now, so create the modules first.
CardConnection::CardConnection(AppCore& core)
    : core_(core), log_(std::make_unique<LogAdapter>(core.log())),
      handshake_(std::make_unique<link::CMmiHandshake>()), enumerator_(std::make_unique<link::CPortEnumerator>()),
      logic_(std::make_unique<link::CConnectLogic>(core.appLink(), *handshake_, *enumerator_, log_.get())) {
    core_.setClosePorts([this] { logic_->ClosePorts(); });
}

CardConnection::~CardConnection() {
    // The watcher callbacks use logic_ and watchers_, so they go while both are still whole.
    watchers_.reset();
    // The application object may outlive us: its exit must not call back.
    core_.setClosePorts({});
}

bool CardConnection::connect() {
    logic_->Connect();
    return core_.device().connected != 0;
}

void CardConnection::prepareServices() {
    handshake_->setPort(core_.mainPort());
    handshake_->reinitialise();
    prepareInfoServices(core_, {handshake_->simMask(), handshake_->simCount(), handshake_->mmiVersion()},
                        platform::localNow());
}

void CardConnection::takeHandshakeFacts() {
    link::DeviceState& state = core_.device();
    state.simMask = handshake_->simMask();
    state.simCount = handshake_->simCount();
    state.mmiVersion = handshake_->mmiVersion();
}

void CardConnection::watchDevices(platform::EventLoop& loop, std::function<void()> lost) {
    watchers_ = std::make_unique<Watchers>();
    // Stored before the watchers start, so that an early removal already finds it.
    watchers_->lost = std::move(lost);
    watchers_->devices = std::make_unique<link::DeviceWatcher>(
        loop, [this](const std::u16string&) { logic_->onPortArrival(); },
        [this](const std::u16string& path) {
            // Read before the logic runs, since the removal may clear it. Only a change from
            // connected to not connected calls lost; unplugging some other device does not.
            const bool was = core_.device().connected != 0;
            logic_->onPortRemoval(path);
            if (was && !core_.device().connected && watchers_->lost) watchers_->lost();
        });
    watchers_->devices->start();
    watchers_->resume = std::make_unique<link::ResumeWatcher>(loop, [this] { logic_->onResume(); });
    watchers_->resume->start();
}

bool CardConnection::noticeHangUp() {
    IPort* port = core_.mainPort();
    if (!core_.device().connected || !port || port->isOpen()) return false;
    // Poses as a removal of the main port by passing its recorded name, so the logic takes its
    // usual path.
    logic_->onPortRemoval(link::portAttrName(core_.portAttrMain()));
    if (core_.device().connected) return false;
    if (watchers_ && watchers_->lost) watchers_->lost();
    return true;
}

} // namespace korven
