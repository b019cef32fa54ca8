#pragma once
// Where the port component delivers the card's unsolicited bytes. The port
// calls it on the card thread; the bytes are copied at once and handed to
// the window's thread in the order they came, so the card thread never
// waits for the window and no chunk is read after its buffer is gone.
#include <QObject>
#include <functional>
#include <string>

#include "platform/MessageTarget.h"

namespace korven::gui {

class PortInbox final : public QObject, public platform::MessageTarget {
    Q_OBJECT
public:
    using Handler = std::function<void(const std::string& bytes)>;

    explicit PortInbox(QObject* parent = nullptr) : QObject(parent) {}
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Message 1226 from the port: queued to the window's thread.
    std::intptr_t send(unsigned message, std::uintptr_t bytes, std::intptr_t count) override;
    void post(unsigned message, std::uintptr_t bytes, std::intptr_t count) override { send(message, bytes, count); }

private:
    Handler handler_;
};

}  // namespace korven::gui
