#pragma once
// Simulated cards announce their pseudo-terminal in a private registry;
// discovery lists them after the system's own devices.
#include "link/PortSource.h"

namespace korven::link {

class SimCardRegistrySource final : public PortSource {
public:
    std::u16string beginLine() const override { return u"SimCardRegistry begin."; }
    std::u16string endLine() const override { return u"SimCardRegistry end."; }
    void enumerate(const Insert& insert, const Report& report) override;
};

// "QlxModem AT Port" on /dev/pts/4 is listed as "QlxModem AT Port (pts/4)",
// the way tty devices carry their name.
std::u16string simCardFriendlyName(std::string_view registeredName, std::string_view device);

} // namespace korven::link
