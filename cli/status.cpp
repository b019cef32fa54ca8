// korvenctl status: finds and connects the card the way the program does
// (KORVEN.ini beside korvenctl, discovery, open with retries, handshake,
// "AT"), then prints what the handshake learnt and the connection state.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/console/JsonOut.h"
#include "link/ConnectLogic.h"
#include "link/LinkTexts.h"
#include "platform/CodePage.h"

namespace korven::cli {

// Makes one connection attempt through CardSession and reports the outcome, as JSON or as text,
// returning 0 when connected and 1 otherwise. The device state is read and printed after a failed
// attempt as well, so a caller has to look at the connection result before relying on the SIM and
// version numbers. The session lives until the function returns, which keeps the state reference
// valid while printing.
int runStatus(const Invocation& inv) {
    CardSession session;
    const bool connected = session.connect(false);
    const link::DeviceState& state = session.device();
    const std::string device = platform::toUtf8(link::portAttrName(session.core().portAttrMain()));
    const std::string message = connected ? session.paneText(link::kPaneMessage) : session.error();
    // A pane holding a single space counts as blank, so neither output shows a message for it.
    const bool hasMessage = !message.empty() && message != " ";

    if (inv.json) {
        nlohmann::json report = {{"connected", connected},
                                 {"device", device},
                                 {"simMask", state.simMask},
                                 {"simCount", state.simCount},
                                 {"mmiVersion", state.mmiVersion},
                                 {"state", session.paneText(link::kPaneConnection)},
                                 {"trayIcon", session.trayIcon()}};
        // The key tells the two cases apart: "message" after a connection, "error" without one,
        // and neither when there is no text.
        if (hasMessage) report[connected ? "message" : "error"] = message;
        printJson(report);
    } else {
        std::printf("device:            %s\n", device.empty() ? "(none)" : device.c_str());
        std::printf("connection:        %s\n", connected ? "connected" : "not connected");
        if (hasMessage) std::printf("message:           %s\n", message.c_str());
        std::printf("SIM mask:          %d\n", state.simMask);
        std::printf("SIM count:         %d\n", state.simCount);
        std::printf("handshake version: %d\n", state.mmiVersion);
    }
    return connected ? 0 : 1;
}

}  // namespace korven::cli
