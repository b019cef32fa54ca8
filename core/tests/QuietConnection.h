#pragma once
// The connection assembly as the program makes it, without windows: the
// application core on its event loop and a frame that shows nothing. The
// connection's test and its bench both drive the card through it.
#include <memory>
#include <string_view>

#include "core/AppCore.h"
#include "core/CardConnection.h"
#include "link/ConnectFrame.h"
#include "platform/MessageHandlers.h"
#include "platform/PollEventLoop.h"

namespace korven::test {

struct QuietFrame final : link::ConnectFrame {
    platform::MessageTarget* target = nullptr;
    void setPaneText(int, std::u16string_view, std::uint32_t) override {}
    void setTrayIcon(int) override {}
    void resetAfterDeviceLoss(int) override {}
    void setServiceEnabled(int) override {}
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view) override {}
    platform::MessageTarget* portDataTarget() override { return target; }
};

class QuietConnection {
public:
    // The core is made, not started: the caller starts it and checks how.
    explicit QuietConnection(const AppCoreOptions& options) : core(options) { frame.target = &target; }
    QuietConnection(const QuietConnection&) = delete;
    QuietConnection& operator=(const QuietConnection&) = delete;

    // The connection over the started core, showing nothing.
    CardConnection& connection() {
        if (!connection_) {
            connection_ = std::make_unique<CardConnection>(core);
            connection_->setFrame(&frame);
        }
        return *connection_;
    }

private:
    // Installed for as long as anything below may use it.
    struct InstalledLoop {
        platform::PollEventLoop loop;
        InstalledLoop() { platform::installEventLoop(&loop); }
        ~InstalledLoop() { platform::installEventLoop(nullptr); }
        InstalledLoop(const InstalledLoop&) = delete;
        InstalledLoop& operator=(const InstalledLoop&) = delete;
    };
    InstalledLoop installed_;

public:
    platform::PollEventLoop& loop = installed_.loop;
    platform::MessageHandlers target{installed_.loop};
    AppCore core;
    QuietFrame frame;

private:
    std::unique_ptr<CardConnection> connection_;
};

}  // namespace korven::test
