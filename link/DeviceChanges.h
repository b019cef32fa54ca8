#pragma once
// Feeds the system's device and power notifications to the connection:
// port arrivals and removals (udev, simulated-card registry) and resume from
// suspend (logind). The main window owns one beside its CConnectLogic.
#include "link/ConnectLogic.h"
#include "link/DeviceWatcher.h"
#include "link/ResumeWatcher.h"

namespace korven::link {

class DeviceChanges {
public:
    DeviceChanges(platform::EventLoop& loop, CConnectLogic& logic)
        : ports_(
              loop, [l = &logic](const std::u16string&) { l->onPortArrival(); },
              [l = &logic](const std::u16string& path) { l->onPortRemoval(path); }),
          resume_(loop, [l = &logic] { l->onResume(); }) {}

    // Starts every source that is there; returns which ones run.
    struct Running {
        bool udev = false;
        bool folders = false;  // sources with a watched folder (the simulated cards' registry)
        bool resume = false;
    };
    Running start() {
        ports_.start();
        return {ports_.watchingUdev(), ports_.watchingFolders(), resume_.start()};
    }

private:
    DeviceWatcher ports_;
    ResumeWatcher resume_;
};

} // namespace korven::link
