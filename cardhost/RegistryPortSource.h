#pragma once
// The simulated cards' registry as a discovery source: each running card
// announces its pseudo-terminal there, and discovery lists it after the
// system's own devices. The program, korvenctl and the tests add it with
// addRegistryPortSource(); link itself knows nothing of simulated cards.
#include <string>
#include <string_view>

#include "link/PortSource.h"

namespace korven::cardhost {

class RegistryPortSource final : public link::PortSource {
public:
    std::u16string beginLine() const override { return u"SimCardRegistry begin."; }
    std::u16string endLine() const override { return u"SimCardRegistry end."; }
    void enumerate(const Insert& insert, const Report& report) override;
    std::optional<std::filesystem::path> watchedFolder() const override;
};

// Adds the registry to the system's port sources (once, however often called).
void addRegistryPortSource();

// "QlxModem AT Port" on /dev/pts/4 is listed as "QlxModem AT Port (pts/4)",
// the way tty devices carry their name.
std::u16string simCardFriendlyName(std::string_view registeredName, std::string_view device);

}  // namespace korven::cardhost
