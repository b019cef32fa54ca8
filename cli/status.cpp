// korvenctl status: finds and connects the card the way the program does
// (KORVEN.ini beside korvenctl, discovery, open with retries, handshake,
// "AT"), then prints what the handshake learnt and the connection state.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/AppCore.h"
#include "app/core/FactoryLookup.h"
#include "cli/Command.h"
#include "link/ConnectLogic.h"
#include "link/LinkTexts.h"
#include "platform/CodePage.h"
#include "platform/MessageHandlers.h"
#include "platform/PollEventLoop.h"
#include "platform/ProgramPaths.h"

namespace korven::cli {
namespace {

struct ProgramLog final : link::LogSink {
    CLogWriter& writer;
    explicit ProgramLog(CLogWriter& w) : writer(w) {}
    void logLine(std::u16string_view text) override { writer.WriteText(3, text); }
};

// The main window's status bar and tray icon, kept for the report.
struct ConsoleFrame final : link::ConnectFrame {
    std::map<int, std::u16string> panes;
    int trayIcon = link::kIconNoDevice;
    platform::MessageHandlers* target = nullptr;

    void setPaneText(int pane, std::u16string_view text, std::uint32_t) override { panes[pane] = std::u16string(text); }
    void setTrayIcon(int icon) override { trayIcon = icon; }
    void resetAfterDeviceLoss(int) override {}
    void setServiceEnabled(int) override {}
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view text) override { std::fprintf(stderr, "%s\n", platform::toUtf8(text).c_str()); }
    platform::MessageTarget* portDataTarget() override { return target; }
    std::string pane(int i) const {
        auto it = panes.find(i);
        return it == panes.end() ? std::string() : platform::toUtf8(it->second);
    }
};

int runStatus(const Invocation& inv) {
    if (!inv.args.empty()) {
        std::fprintf(stderr, "korvenctl status: unknown argument '%s'\n", inv.args.front().c_str());
        return 2;
    }
    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    platform::MessageHandlers target(loop);

    AppCoreOptions options;
    options.programPath = platform::programFolder() / AppCore::kApplicationName;
    options.factories = findModuleFactories(platform::programFolder());
    AppCore core(options);
    const StartupResult started = core.startUp();
    if (started != StartupResult::Ok) {
        const std::string why = platform::toUtf8(startupFailureText(started));
        if (inv.json)
            std::printf("%s\n", nlohmann::json({{"connected", false}, {"error", why}}).dump().c_str());
        else
            std::fprintf(stderr, "korvenctl status: %s\n", why.c_str());
        platform::installEventLoop(nullptr);
        return 1;
    }

    ProgramLog log(core.log());
    link::CPortEnumerator enumerator;
    link::CMmiHandshake handshake;
    link::CConnectLogic logic(core.appLink(), handshake, enumerator, &log);
    ConsoleFrame frame;
    frame.target = &target;
    logic.setFrame(&frame);
    core.setClosePorts([&logic] { logic.ClosePorts(); });

    logic.Connect();
    const link::DeviceState& state = core.device();
    const std::string device = platform::toUtf8(link::portAttrName(core.portAttrMain()));
    const std::string message = frame.pane(link::kPaneMessage);
    const bool connected = state.connected != 0;

    if (inv.json) {
        nlohmann::json report = {{"connected", connected},
                                 {"device", device},
                                 {"simMask", state.simMask},
                                 {"simCount", state.simCount},
                                 {"mmiVersion", state.mmiVersion},
                                 {"state", frame.pane(link::kPaneConnection)},
                                 {"trayIcon", frame.trayIcon}};
        if (!message.empty() && message != " ") report["message"] = message;
        std::printf("%s\n", report.dump().c_str());
    } else {
        std::printf("device:            %s\n", device.empty() ? "(none)" : device.c_str());
        std::printf("connection:        %s\n", connected ? "connected" : "not connected");
        if (!message.empty() && message != " ") std::printf("message:           %s\n", message.c_str());
        std::printf("SIM mask:          %d\n", state.simMask);
        std::printf("SIM count:         %d\n", state.simCount);
        std::printf("handshake version: %d\n", state.mmiVersion);
    }
    core.exitInstance();
    platform::installEventLoop(nullptr);
    return connected ? 0 : 1;
}

const bool registered = registerCommand(
    {"status", "connect to the card as the program does; print SIM mask, SIM count, handshake version, state",
     runStatus});

} // namespace
} // namespace korven::cli
