/*
 * Brings a card up for a console command without windows: the constructor installs an event loop
 * and builds the core, connect() runs start-up, opens the connection and can prepare the services,
 * and the destructor takes it all down in dependency order. ConsoleFrame receives what the
 * connection would show on screen and keeps it in memory, where connect(), paneText() and
 * trayIcon() read it back. The loop, message target, core, connection and frame live together in
 * Parts, which the session owns.
 */
#include "cli/CardSession.h"

#include <cstdio>

#include "core/CardConnection.h"
#include "core/FactoryLookup.h"
#include "core/TerminationSignals.h"
#include "cli/console/Language.h"
#include "link/LinkTexts.h"
#include "platform/CodePage.h"
#include "resources/rows/cliArgsIds.h"
#include "platform/MessageHandlers.h"
#include "platform/PollEventLoop.h"
#include "platform/ProgramPaths.h"
#include "resources/StringTable.h"

namespace korven::cli {
namespace {

// The console stands in for the main window; the last message is the
// reason a connection failed.
struct ConsoleFrame final : link::ConnectFrame {
    platform::MessageTarget* target = nullptr;
    std::u16string lastMessage;
    std::map<int, std::u16string> panes;
    int trayIcon = link::kIconNoDevice;

    void setPaneText(int pane, std::u16string_view text, std::uint32_t) override { panes[pane] = text; }
    void setTrayIcon(int icon) override { trayIcon = icon; }
    void resetAfterDeviceLoss(int) override {}
    void setServiceEnabled(int) override {}
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view text) override { lastMessage = text; }
    platform::MessageTarget* portDataTarget() override { return target; }
};

} // namespace

struct CardSession::Parts {
    platform::PollEventLoop loop;
    // Built from loop, so loop must stay declared above it: members are initialised in declaration
    // order.
    platform::MessageHandlers target{loop};
    std::unique_ptr<AppCore> core;
    std::unique_ptr<CardConnection> connection;
    ConsoleFrame frame;
};

CardSession::CardSession() : parts_(std::make_unique<Parts>()) {
    platform::installEventLoop(&parts_->loop);
    AppCoreOptions options;
    options.programPath = platform::programFolder() / AppCore::kApplicationName;
    options.factories = findModuleFactories(platform::programFolder());
    parts_->core = std::make_unique<AppCore>(options);
}

CardSession::~CardSession() {
    // The connection goes before the core it was built on, and both go while the loop is still
    // installed. Parts is freed only after this body, so the loop is uninstalled before it is
    // destroyed.
    parts_->core->exitInstance();
    parts_->connection.reset();
    parts_->core.reset();
    restoreTerminationSignals();
    platform::installEventLoop(nullptr);
}

AppCore& CardSession::core() { return *parts_->core; }
platform::MessageHandlers& CardSession::portDataTarget() { return parts_->target; }
platform::PollEventLoop& CardSession::loop() { return parts_->loop; }
const link::DeviceState& CardSession::device() { return parts_->core->device(); }

bool CardSession::simAvailable(int slot) {
    const int mask = device().simMask;
    if (slot == 1 && mask == 0) return true;
    // Slot n is bit n-1: with mask 5, slots 1 and 3 are usable, 2 and 4 are not. The range test
    // comes first because slot 0 would shift by -1.
    return slot >= 1 && slot <= 4 && ((mask >> (slot - 1)) & 1);
}

std::string CardSession::paneText(int pane) const {
    const auto it = parts_->frame.panes.find(pane);
    return it == parts_->frame.panes.end() ? std::string() : platform::toUtf8(it->second);
}

int CardSession::trayIcon() const { return parts_->frame.trayIcon; }

bool CardSession::connect(bool prepareServices) {
    Parts& p = *parts_;
    const StartupResult started = p.core->startUp();
    if (started != StartupResult::Ok) {
        error_ = localizedBuiltin(startupFailureText(started));
        return false;
    }
    // Killed, stopped with Ctrl+C or by a logout, korvenctl gives the port
    // back as close does, so the next run finds it free.
    stopOnTerminationSignals(findPortRelease());
    p.connection = std::make_unique<CardConnection>(*p.core);
    // Target and frame are in place before connect() runs, because a failure's reason is read back
    // from the frame.
    p.frame.target = &p.target;
    p.connection->setFrame(&p.frame);
    // Its texts in korvenctl's language (the string table follows --lang).
    p.connection->setTextLookup([](unsigned id) { return resources::string(id); });
    if (!p.connection->connect()) {
        // The last message shown is preferred, then the message pane; an empty text or a single
        // space gives way to the general "not connected" text.
        const std::string why =
            p.frame.lastMessage.empty() ? paneText(link::kPaneMessage) : platform::toUtf8(p.frame.lastMessage);
        error_ = why.empty() || why == " " ? cli::text(resources::kCliCardNotConnected) : why;
        return false;
    }
    // As when the information window opens.
    if (prepareServices) p.connection->prepareServices();
    return true;
}

} // namespace korven::cli
