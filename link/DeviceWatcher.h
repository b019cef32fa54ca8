#pragma once
// Port arrivals and removals: a udev monitor on the tty subsystem and a
// watch on the simulated-card registry, both delivered on the program's
// event loop (the user-interface thread).
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/EventLoop.h"

namespace korven::link {

class DeviceWatcher {
public:
    using PortEvent = std::function<void(const std::u16string& devicePath)>;

    DeviceWatcher(platform::EventLoop& loop, PortEvent arrival, PortEvent removal);
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Starts both sources; each one that cannot start is left out. Returns
    // whether at least one runs.
    bool start();
    bool watchingUdev() const { return udevWatch_ != 0; }
    bool watchingRegistry() const { return registryWatch_ != 0; }

private:
    struct Udev;
    void onUdevReadable();
    void onRegistryReadable();
    void rescanRegistry();

    platform::EventLoop& loop_;
    PortEvent arrival_;
    PortEvent removal_;
    std::unique_ptr<Udev> udev_;
    platform::EventLoop::WatchId udevWatch_ = 0;
    int inotifyFd_ = -1;
    platform::EventLoop::WatchId registryWatch_ = 0;
    std::set<std::string> registered_;  // device paths the registry listed last
};

// Pure: what changed between two listings of devices.
struct DeviceListChange {
    std::set<std::string> arrived;
    std::set<std::string> removed;
};
DeviceListChange diffDeviceLists(const std::set<std::string>& before, const std::set<std::string>& after);

} // namespace korven::link
