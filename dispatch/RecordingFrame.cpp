/*
 * Turns calls on the main-window interface into a list of entries in arrival order, and turns
 * those entries into short strings that can be printed or compared. The recording methods append a
 * FrameCall, and described() maps the list through describe(). Timer calls leave an entry only for
 * the blink timer, and updateAllViews leaves none: it passes the hint on to the views callback.
 */
#include "dispatch/RecordingFrame.h"

#include "platform/CodePage.h"

namespace korven::dispatch {

const char* kindName(FrameCall::Kind kind) {
    using enum FrameCall::Kind;
    switch (kind) {
    case PaneText: return "pane";
    case SignalIcon: return "signal";
    case SyncEnabled: return "sync";
    case TrayIcon: return "tray";
    case RingingStarted:
    case RingingStopped: return "ringing";
    case MessageBox: return "box";
    case Command: return "command";
    case InfoCommand: return "info";
    }
    return "?";
}

std::string describe(const FrameCall& call) {
    using enum FrameCall::Kind;
    switch (call.kind) {
    case PaneText: {
        std::string text = "pane" + std::to_string(call.id) + "=" + platform::toUtf8(call.text);
        // The colour is added only when it differs from the default, so a text in colour 240 ends
        // in "@240" and a default one ends with its text.
        if (call.colour != status::kDefaultColour) text += "@" + std::to_string(call.colour);
        return text;
    }
    case MessageBox: return std::string("box=") + platform::toUtf8(call.text);
    case RingingStarted: return "ringing=start";
    case RingingStopped: return "ringing=stop";
    case SignalIcon:
    case SyncEnabled:
    case TrayIcon:
    case Command:
    case InfoCommand: return std::string(kindName(call.kind)) + "=" + std::to_string(call.id);
    }
    return "?";
}

std::vector<std::string> RecordingFrame::described() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const auto& call : calls) out.push_back(describe(call));
    return out;
}

void RecordingFrame::setPaneText(int pane, std::u16string_view text, status::Colour colour) {
    calls.push_back({FrameCall::Kind::PaneText, pane, std::u16string(text), colour});
}

void RecordingFrame::setSignalIcon(int iconId) { calls.push_back({FrameCall::Kind::SignalIcon, iconId, {}, 0}); }

void RecordingFrame::setSyncEnabled(int enabled) { calls.push_back({FrameCall::Kind::SyncEnabled, enabled, {}, 0}); }

void RecordingFrame::setTrayIcon(int iconId) {
    // Ringing::start() asks trayIcon() for the icon to restore later, so the last icon set must be
    // what it returns.
    currentTrayIcon = iconId;
    calls.push_back({FrameCall::Kind::TrayIcon, iconId, {}, 0});
}

void RecordingFrame::startTimer(unsigned timerId, int) {
    if (timerId == kBlinkTimerId) calls.push_back({FrameCall::Kind::RingingStarted, static_cast<int>(timerId), {}, 0});
}

void RecordingFrame::killTimer(unsigned timerId) {
    if (timerId == kBlinkTimerId) calls.push_back({FrameCall::Kind::RingingStopped, static_cast<int>(timerId), {}, 0});
}

void RecordingFrame::messageBox(std::u16string_view text) {
    calls.push_back({FrameCall::Kind::MessageBox, 0, std::u16string(text), 0});
}

void RecordingFrame::sendCommand(unsigned command) {
    calls.push_back({FrameCall::Kind::Command, static_cast<int>(command), {}, 0});
    // Runs after the entry is stored, so calls made by the callback are listed behind the command,
    // and flags it sets, such as infoExists, are seen by the sender's next question.
    if (onCommand) onCommand(command);
}

void RecordingFrame::sendInfoWindowCommand(unsigned command) {
    calls.push_back({FrameCall::Kind::InfoCommand, static_cast<int>(command), {}, 0});
}

void RecordingFrame::updateAllViews(unsigned hint, const status::HintText& text) {
    if (views) views(hint, text);
}

} // namespace korven::dispatch
