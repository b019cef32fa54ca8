/*
 * Turns a command identifier into a finished line, hands it to one of two ports and returns that
 * port's own reply pointer. The main port must be set before sending: without it a send returns
 * null, even when a second port exists. Until a second port is set, the second pointer mirrors the
 * main one, so the port choice in send needs no special case.
 */
#include "atorix/AtCommandRouter.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/Port.h"
#include "platform/CodePage.h"

namespace korven::atorix {

int CAtCommandRouter::setPort(IPort* port, int second) {
    if (second != 0) {
        m_secondPort = port;
        m_secondPortSet = second;
    } else {
        m_mainPort = port;
    }
    // Runs on each call, so a replaced main port is followed. Nothing sets the flag back to 0, so
    // mirroring ends once a second port was set.
    if (m_secondPortSet == 0) m_secondPort = m_mainPort;
    return 1;
}

const char* CAtCommandRouter::send(int id, std::int32_t, const char16_t* param, int paramLength) {
    try {
        const CatalogueRow* row = catalogueRow(id);
        if (!row || !m_mainPort) return nullptr;
        IPort* port = usesSecondPort(*row) ? m_secondPort : m_mainPort;
        if (!port) return nullptr;

        std::optional<std::string> ansi;
        if (row->shape == LineShape::WithParameter && param) {
            if (paramLength < 0 || paramLength > kMaxParameterChars) return nullptr;
            ansi = platform::toAnsi(std::u16string_view(param, static_cast<std::size_t>(paramLength)));
        }
        const bool freeText = id == kFreeTextId;
        BuiltLine built = buildLine(*row, ansi ? std::optional<std::string_view>(*ansi) : std::nullopt, freeText);
        if (built.error) return nullptr;

        m_line.fill('\0');
        // Copies at most 259 bytes, so the last byte stays zero and the port gets a terminated
        // string.
        built.line.copy(m_line.data(), m_line.size() - 1);
        return port->sendCommand(m_line.data(), row->replyMs, freeText ? 1 : 0);
    } catch (...) {
        // Out of memory while converting: nothing was sent.
        return nullptr;
    }
}

int CAtCommandRouter::setNotification(platform::MessageTarget* target, int a, int b, unsigned message) {
    // Without the flag test a mirrored second pointer would make the main port get this call
    // twice.
    if (m_secondPortSet != 0 && m_secondPort) m_secondPort->setNotification(target, a, b, message);
    if (m_mainPort) m_mainPort->setNotification(target, a, b, message);
    return 1;
}

int CAtCommandRouter::stop() {
    if (m_secondPortSet != 0 && m_secondPort) m_secondPort->stopNotification();
    if (m_mainPort) m_mainPort->stopNotification();
    return 1;
}

void CAtCommandRouter::release() { delete this; }

} // namespace korven::atorix

extern "C" __attribute__((visibility("default"))) int CreateAtorix(korven::IAtorix** out) {
    if (!out) return 0;
    *out = new (std::nothrow) korven::atorix::CAtCommandRouter();
    return *out ? 1 : 0;
}
