#pragma once
// Port arrivals and removals: a udev monitor on the tty subsystem and a
// watch on the folder of every port source that has one (the simulated
// cards' registry), all delivered on the program's event loop (the
// user-interface thread).
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <vector>

#include "link/PortSource.h"
#include "platform/EventLoop.h"

namespace korven::link {

class DeviceWatcher {
public:
    using PortEvent = std::function<void(const std::u16string& devicePath)>;

    // sources: those whose watched folder is watched; none: the system's,
    // as they are when start() runs.
    DeviceWatcher(platform::EventLoop& loop, PortEvent arrival, PortEvent removal,
                  std::vector<std::unique_ptr<PortSource>> sources = {});
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Starts both sources; each one that cannot start is left out. Returns
    // whether at least one runs.
    bool start();
    bool watchingUdev() const { return udevWatch_ != 0; }
    bool watchingFolders() const { return !folders_.empty(); }

private:
    struct Udev;
    void onUdevReadable();
    struct FolderWatch;
    void onFolderReadable(FolderWatch& folder);

    platform::EventLoop& loop_;
    PortEvent arrival_;
    PortEvent removal_;
    std::unique_ptr<Udev> udev_;
    platform::EventLoop::WatchId udevWatch_ = 0;
    std::vector<std::unique_ptr<PortSource>> sources_;
    std::vector<std::unique_ptr<FolderWatch>> folders_;
};

// Pure: what changed between two listings of devices.
struct DeviceListChange {
    std::set<std::string> arrived;
    std::set<std::string> removed;
};
DeviceListChange diffDeviceLists(const std::set<std::string>& before, const std::set<std::string>& after);

} // namespace korven::link
