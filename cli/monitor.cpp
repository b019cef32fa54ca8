// korvenctl monitor: connects to the card as the program does and, for every
// unsolicited result it sends, runs the program's dispatcher and status
// model and prints what they made of it: one line per chunk (a JSON object
// with --json). Ends on Ctrl-C or when the card goes away. With --exec it
// also runs a command for each new message, the message as JSON on its
// standard input.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/AppCore.h"
#include "core/CardConnection.h"
#include "core/TerminationSignals.h"
#include "core/FactoryLookup.h"
#include "dispatch/RecordingFrame.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "archive/MessagesSeen.h"
#include "cli/ArchiveUse.h"
#include "cli/Handlers.h"
#include "cli/console/CommandQueue.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "platform/CodePage.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"
#include "platform/ProgramPaths.h"
#include "notify/ArrivalWatch.h"
#include "resources/CliStringIds.h"
#include "resources/rows/notifyIds.h"
#include "status/StatusModel.h"

namespace korven::cli {
namespace {

std::atomic<bool> g_interrupted{false};
extern "C" void onInterrupt(int) { g_interrupted = true; }

// The main window as the connection, the dispatcher and the status model
// see it; every call is recorded for the next printed line.
class MonitorFrame final : public dispatch::RecordingFrame, public link::ConnectFrame {
public:
    status::StatusModel* model = nullptr;
    bool useMux = false;
    platform::MessageTarget* target = nullptr;

    void setPaneText(int pane, std::u16string_view text, std::uint32_t colour) override {
        RecordingFrame::setPaneText(pane, text, colour);
    }
    void setTrayIcon(int iconId) override { RecordingFrame::setTrayIcon(iconId); }
    void resetAfterDeviceLoss(int report) override {
        if (model) status::resetAfterDeviceLoss(*model, *this, report != 0, useMux);
    }
    void setServiceEnabled(int state) override { setSyncEnabled(state); }
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view text) override { messageBox(text); }
    platform::MessageTarget* portDataTarget() override { return target; }
    void statusReportArrived(const SmsRecord& report) override {
        archiveSeen({}, std::vector{archive::seenReport(report)});
    }
};

std::string utf8(std::u16string_view text) { return platform::toUtf8(text); }

// Control bytes shown as escapes so one chunk stays on one line.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out;
}

// chunk: the received text as UTF-8, null for connection events.
void printEvent(bool json, const char* event, const std::string* chunk, const status::StatusModel& model,
                std::vector<dispatch::FrameCall>& calls) {
    if (json) {
        nlohmann::json line = {{"event", event}};
        if (chunk) line["chunk"] = *chunk;
        nlohmann::json texts = nlohmann::json::object();
        for (const auto& field : status::kStatusFields) texts[field.name] = utf8(model.texts().*field.text);
        line["texts"] = texts;
        line["gsmMode"] = model.gsmMode();
        line["lastSimState"] = model.lastSimState();
        nlohmann::json frameCalls = nlohmann::json::array();
        for (const auto& call : calls) {
            nlohmann::json c = {{"call", dispatch::kindName(call.kind)}};
            switch (call.kind) {
            case dispatch::FrameCall::Kind::PaneText:
                c["pane"] = call.id;
                c["text"] = utf8(call.text);
                c["colour"] = call.colour;
                break;
            case dispatch::FrameCall::Kind::MessageBox: c["text"] = utf8(call.text); break;
            case dispatch::FrameCall::Kind::RingingStarted: c["state"] = "started"; break;
            case dispatch::FrameCall::Kind::RingingStopped: c["state"] = "stopped"; break;
            case dispatch::FrameCall::Kind::SignalIcon:
            case dispatch::FrameCall::Kind::TrayIcon: c["icon"] = call.id; break;
            case dispatch::FrameCall::Kind::SyncEnabled: c["enabled"] = call.id; break;
            case dispatch::FrameCall::Kind::Command:
            case dispatch::FrameCall::Kind::InfoCommand: c["command"] = call.id; break;
            }
            frameCalls.push_back(c);
        }
        line["calls"] = frameCalls;
        printJson(line);
    } else {
        std::string line = event;
        if (chunk) line += " \"" + printable(*chunk) + "\"";
        line += " |";
        for (const auto& field : status::kStatusFields) {
            const std::string text = utf8(model.texts().*field.text);
            if (!text.empty()) line += " " + std::string(field.name) + "=" + text;
        }
        line += " gsmMode=" + std::to_string(model.gsmMode()) + " lastSimState=" + std::to_string(model.lastSimState());
        line += " |";
        for (const auto& call : calls) line += " " + dispatch::describe(call);
        std::printf("%s\n", visibleText(line).c_str());
    }
    std::fflush(stdout);
    calls.clear();
}

// What the command gets on its standard input: one JSON object and a line break.
std::string messageJson(const notify::ArrivedMessage& message) {
    nlohmann::json j = {{"sender", utf8(message.sender)},
                        {"time", utf8(message.time)},
                        {"text", utf8(message.text)},
                        {"storage", message.storage.empty() ? nlohmann::json() : nlohmann::json(message.storage)},
                        {"index", message.index ? nlohmann::json(message.index) : nlohmann::json()},
                        {"read", message.read}};
    return jsonLine(j);
}

// One line on standard error for each command that ended or was not run.
void reportOutcome(const std::string& command, const CommandOutcome& outcome) {
    const std::string value = std::to_string(outcome.value);
    std::string line;
    switch (outcome.kind) {
    case CommandOutcome::Kind::Exited: line = textWith(resources::kCliCommandExited, {command, value}); break;
    case CommandOutcome::Kind::Signalled: line = textWith(resources::kCliCommandSignalled, {command, value}); break;
    case CommandOutcome::Kind::TimedOut: line = textWith(resources::kCliCommandTimedOut, {command, value}); break;
    case CommandOutcome::Kind::NotStarted:
        line = textWith(resources::kCliCommandNotStarted, {command, std::strerror(outcome.value)});
        break;
    case CommandOutcome::Kind::LeftOut: line = textWith(resources::kCliMessageLeftOut, {value}); break;
    }
    std::fprintf(stderr, "korvenctl monitor: %s\n", visibleText(line).c_str());
    std::fflush(stderr);
}

}  // namespace

int runMonitor(const Invocation& inv) {
    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    platform::MessageHandlers target(loop);

    AppCoreOptions options;
    options.programPath = platform::programFolder() / AppCore::kApplicationName;
    options.factories = findModuleFactories(platform::programFolder());
    AppCore core(options);
    const StartupResult started = core.startUp();
    if (started != StartupResult::Ok) {
        std::fprintf(stderr, "korvenctl monitor: %s\n", utf8(startupFailureText(started)).c_str());
        platform::installEventLoop(nullptr);
        return 1;
    }

    MonitorFrame frame;
    status::StatusModel model(frame);
    frame.model = &model;
    frame.useMux = core.appLink().settings.useMux != 0;
    frame.target = &target;
    frame.views = [&model](unsigned hint, const status::HintText& text) { model.onUpdate(hint, &text); };
    dispatch::UnsolicitedDispatcher dispatcher(frame, &model, core.sms(), dispatch::autoLoadSmsSetting(core.configPath()));

    // --exec: each new message to the command, never into its command line.
    std::unique_ptr<CommandQueue> commands;
    notify::ArrivalWatch arrivals(core.sms(), [] { return false; }, {});
    // Every message that arrives is kept in the archive, read once when stored.
    if (!archiveOff()) {
        arrivals.setRecordSink([](const SmsRecord& record, int storage) {
            archiveSeen(archive::seenInList(std::span(&record, 1), storage).messages);
        });
        dispatcher.setArrivalListener(&arrivals);
    }
    if (!inv.rest.empty()) {
        // A command that closes its input early must not end the monitor.
        std::signal(SIGPIPE, SIG_IGN);
        CommandQueue::Options options;
        options.argv = inv.rest;
        options.timeLimit = std::chrono::seconds(inv.number("--exec-timeout", 30));
        const std::string name = inv.rest.front();
        commands = std::make_unique<CommandQueue>(
            options, [name](const CommandOutcome& outcome) { reportOutcome(name, outcome); },
            [](std::string_view output) {
                std::fputs(visibleLines(output).c_str(), stderr);
                std::fflush(stderr);
            });
        arrivals.setMessageSink([&commands](const notify::ArrivedMessage& m) { commands->submit(messageJson(m)); });
        dispatcher.setArrivalListener(&arrivals);
    }

    target.on(platform::kMsgPortData, [&](std::uintptr_t bytes, std::intptr_t count) -> std::intptr_t {
        const char* data = reinterpret_cast<const char*>(bytes);
        const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
        const unsigned long before = dispatcher.dispatchedCount();
        dispatcher.onPortData(data, size);
        // An unfinished line is held until its rest arrives.
        if (dispatcher.dispatchedCount() == before) return 0;
        const std::string chunk = utf8(platform::fromAnsi(dispatcher.lastDispatched()));
        printEvent(inv.json, "chunk", &chunk, model, frame.calls);
        return 0;
    });

    // Until the loop below runs, a signal gives the port back at once.
    stopOnTerminationSignals(findPortRelease());
    CardConnection connection(core);
    connection.setFrame(&frame);

    if (!connection.connect()) {
        printEvent(inv.json, "notConnected", nullptr, model, frame.calls);
        core.exitInstance();
        platform::installEventLoop(nullptr);
        return 1;
    }
    printEvent(inv.json, "connected", nullptr, model, frame.calls);

    bool gone = false;
    connection.watchDevices(loop, [&gone] { gone = true; });

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the terminal closed: the same orderly end

    while (!g_interrupted && !gone) {
        // Shorter turns while a command runs: its output is drained and its
        // time limit kept between them.
        loop.runFor(std::chrono::milliseconds(commands && !commands->idle() ? 50 : 200));
        connection.noticeHangUp();
        if (commands) commands->pump();
    }
    if (gone) printEvent(inv.json, "disconnected", nullptr, model, frame.calls);
    core.exitInstance();
    platform::installEventLoop(nullptr);
    return 0;
}

} // namespace korven::cli
