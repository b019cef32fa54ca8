/*
 * Turns the registry of simulated cards into port candidates. One read yields both the cards and
 * the lines it skipped; enumerate reports those lines first, then inserts one serial candidate per
 * card, labelled by simCardFriendlyName.
 */
#include "cardhost/RegistryPortSource.h"

#include <string>
#include <vector>

#include "cardsim/Registry.h"
#include "platform/CodePage.h"

namespace korven::cardhost {

std::u16string simCardFriendlyName(std::string_view registeredName, std::string_view device) {
    std::string_view shortName = device;
    // Only a leading "/dev/" is cut, so "/dev/pts/4" becomes "pts/4" and any other path stays
    // whole.
    if (shortName.rfind("/dev/", 0) == 0) shortName.remove_prefix(5);
    std::string name(registeredName);
    // An empty registered name gives "(pts/4)" without a leading space; an empty device adds no
    // brackets.
    if (!shortName.empty()) name += (name.empty() ? "(" : " (") + std::string(shortName) + ")";
    return platform::fromUtf8(name);
}

void RegistryPortSource::enumerate(const Insert& insert, const Report& report) {
    std::vector<std::string> skipped;
    const auto cards = cardsim::readSimulatedCards(&skipped);
    for (const auto& line : skipped) report(u"SimCardRegistry skipped " + platform::fromUtf8(line));
    for (const auto& card : cards) {
        link::PortCandidate c;
        c.portName = platform::fromUtf8(card.device);
        c.friendlyName = simCardFriendlyName(card.friendlyName, card.device);
        c.portType = link::kPortSerial;
        insert(c);
    }
}

std::optional<std::filesystem::path> RegistryPortSource::watchedFolder() const { return cardsim::registryFolder(); }

void addRegistryPortSource() {
    link::addPortSource([]() -> std::unique_ptr<link::PortSource> { return std::make_unique<RegistryPortSource>(); });
}

}  // namespace korven::cardhost
