#include "link/PortEnumerator.h"
#include "link/SimCardRegistrySource.h"
#include "link/UdevPortSource.h"

namespace korven::link {

std::vector<std::unique_ptr<PortSource>> systemPortSources() {
    std::vector<std::unique_ptr<PortSource>> sources;
    sources.push_back(std::make_unique<UdevPortSource>());
    sources.push_back(std::make_unique<SimCardRegistrySource>());
    return sources;
}

} // namespace korven::link
