#pragma once
#include <array>
#include <cstdint>

#include "atorix/Catalogue.h"
#include "contracts/IAtorix.h"

namespace korven::atorix {

// Sends catalogue lines on the main port, or on the second port of a
// multiplexing card when the reply comes back as a notification.
class CAtCommandRouter final : public IAtorix {
public:
    int setPort(IPort* port, int second) override;
    const char* send(int id, std::int32_t unused, const char16_t* param, int paramLength) override;
    int setNotification(platform::MessageTarget* target, int a, int b, unsigned message) override;
    int stop() override;
    void release() override;

private:
    IPort* m_mainPort = nullptr;
    IPort* m_secondPort = nullptr;
    std::int32_t m_secondPortSet = 0;
    // Shared by every call; the port copies the line before send returns.
    std::array<char, kLineBufferSize> m_line{};
};

} // namespace korven::atorix
