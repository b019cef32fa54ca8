#pragma once
// Records what the status model asks of the main window, one readable
// string per call, e.g. "pane3=中国移动(TD-SCDMA)", "signal=163", "sync=1".
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "status/StatusFrame.h"

namespace korven::status::test {

class RecordingStatusFrame : public IStatusFrame {
public:
    std::vector<std::string> calls;

    void setPaneText(int pane, std::u16string_view text, Colour colour) override {
        std::string call = "pane" + std::to_string(pane) + "=" + platform::toUtf8(text);
        if (colour != kDefaultColour) call += "@" + std::to_string(colour);
        calls.push_back(call);
    }
    void setSignalIcon(int iconId) override { calls.push_back("signal=" + std::to_string(iconId)); }
    void setSyncEnabled(int enabled) override { calls.push_back("sync=" + std::to_string(enabled)); }
};

} // namespace korven::status::test
