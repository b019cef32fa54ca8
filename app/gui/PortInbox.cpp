#include "app/gui/PortInbox.h"

#include <QMetaObject>

#include "platform/Messages.h"

namespace korven::gui {

std::intptr_t PortInbox::send(unsigned message, std::uintptr_t bytes, std::intptr_t count) {
    if (message != platform::kMsgPortData || !bytes || count <= 0) return 0;
    // The port's contract carries the bytes' address as a number.
    std::string chunk(reinterpret_cast<const char*>(bytes), std::size_t(count));  // NOLINT(performance-no-int-to-ptr)
    QMetaObject::invokeMethod(
        this,
        [this, chunk = std::move(chunk)] {
            if (handler_) handler_(chunk);
        },
        Qt::QueuedConnection);
    return 0;
}

}  // namespace korven::gui
