// korvenctl ports: the port list that discovery builds before a connection,
// with the report lines it writes to the program log.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Handlers.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "link/PortEnumerator.h"
#include "platform/CodePage.h"

namespace korven::cli {
namespace {

// Holds the lines until discovery is over, so they can be printed ahead of the ports or put in the
// JSON report. Each is converted to a string of its own, since a view does not own its characters.
struct CollectedLog final : link::LogSink {
    std::vector<std::string> lines;
    void logLine(std::u16string_view text) override { lines.push_back(platform::toUtf8(text)); }
};

const char* typeName(int type) {
    switch (type) {
    case link::kPortSerial: return "port";
    case link::kPortModem: return "modem";
    }
    return "other";
}

}  // namespace

int runPorts(const Invocation& inv) {
    const int probe = inv.has("--no-probe") ? 0 : 1;
    CollectedLog log;
    link::CPortEnumerator enumerator;
    // The sink has to be set before EnumPort for its lines to be collected. log is declared before
    // enumerator and so outlives it.
    enumerator.setLogWriter(&log);
    enumerator.EnumPort(nullptr, nullptr, probe);

    // Accepts only arrays of exactly kPortInfoTextUnits, the size shared by the three text fields.
    auto text = [](const char16_t (&field)[link::kPortInfoTextUnits]) {
        return platform::toUtf8(link::portInfoText(field));
    };
    if (inv.json) {
        nlohmann::json ports = nlohmann::json::array();
        for (const auto& p : enumerator.ports())
            ports.push_back({{"number", p.number},
                             {"portName", text(p.PortName)},
                             {"friendlyName", text(p.FriendlyName)},
                             {"description", text(p.Description)},
                             {"type", typeName(p.PortType)}});
        const nlohmann::json report = {{"ports", ports}, {"log", log.lines}};
        printJson(report);
        return 0;
    }
    for (const auto& line : log.lines) std::printf("log: %s\n", visibleText(line).c_str());
    // Finding no port is not a failure: the exit code is still 0, and with --json the list is
    // simply empty.
    if (enumerator.ports().empty()) std::printf("no ports found\n");
    // The dash is printed only before a description that is not empty, so a port without one ends
    // after its friendly name.
    for (const auto& p : enumerator.ports())
        std::printf("%3d  %-20s %-6s %s%s%s\n", p.number, visibleText(text(p.PortName)).c_str(), typeName(p.PortType),
                    visibleText(text(p.FriendlyName)).c_str(), p.Description[0] ? "  - " : "",
                    visibleText(text(p.Description)).c_str());
    return 0;
}
} // namespace korven::cli
