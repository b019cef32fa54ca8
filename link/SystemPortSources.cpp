/*
 * Builds the list of port sources: udev first, then one new source from each added factory, in the
 * order they were added. The lock covers both adding and building.
 */
#include <algorithm>
#include <mutex>
#include <vector>

#include "link/PortEnumerator.h"
#include "link/UdevPortSource.h"

namespace korven::link {
namespace {

std::mutex g_addedLock;
// A function-local static, so the list exists even for a factory added during static
// initialisation.
std::vector<PortSourceFactory>& added() {
    static std::vector<PortSourceFactory> factories;
    return factories;
}

} // namespace

void addPortSource(PortSourceFactory factory) {
    std::lock_guard guard(g_addedLock);
    auto& factories = added();
    if (factory && std::find(factories.begin(), factories.end(), factory) == factories.end()) factories.push_back(factory);
}

std::vector<std::unique_ptr<PortSource>> systemPortSources() {
    std::vector<std::unique_ptr<PortSource>> sources;
    sources.push_back(std::make_unique<UdevPortSource>());
    std::lock_guard guard(g_addedLock);
    for (PortSourceFactory make : added()) sources.push_back(make());
    return sources;
}

} // namespace korven::link
