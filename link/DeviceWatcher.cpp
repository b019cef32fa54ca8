/*
 * Reports ports that come and go through two callbacks, from two kinds of source. A udev event
 * names its device itself, while a folder event only triggers a new listing, whose difference from
 * the previous one gives the changes. Nothing is reported until start() has registered the
 * descriptors with the event loop.
 */
#include "link/DeviceWatcher.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sys/inotify.h>
#include <unistd.h>

#include <libudev.h>

#include "link/PortEnumerator.h"
#include "platform/CodePage.h"

namespace korven::link {

// Either pointer may be null after a setup that failed halfway, and the destructor releases just
// what exists.
struct DeviceWatcher::Udev {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    ~Udev() {
        if (monitor) udev_monitor_unref(monitor);
        if (context) udev_unref(context);
    }
};

// set_difference needs sorted input, which std::set provides. From {a, b} to {b, c}, c has arrived
// and a was removed.
DeviceListChange diffDeviceLists(const std::set<std::string>& before, const std::set<std::string>& after) {
    DeviceListChange change;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(change.arrived, change.arrived.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::inserter(change.removed, change.removed.end()));
    return change;
}

// Owns the inotify descriptor but borrows the source from sources_, which is declared before
// folders_ and so is destroyed after it.
struct DeviceWatcher::FolderWatch {
    PortSource* source = nullptr;
    int inotifyFd = -1;
    platform::EventLoop::WatchId watch = 0;
    std::set<std::string> listed;  // device paths the source listed last
    ~FolderWatch() {
        if (inotifyFd >= 0) ::close(inotifyFd);
    }
};

namespace {

std::set<std::string> listedDevices(PortSource& source) {
    std::set<std::string> devices;
    source.enumerate([&](const PortCandidate& c) { devices.insert(platform::toUtf8(c.portName)); },
                     [](std::u16string_view) {});
    return devices;
}

} // namespace

DeviceWatcher::DeviceWatcher(platform::EventLoop& loop, PortEvent arrival, PortEvent removal,
                             std::vector<std::unique_ptr<PortSource>> sources)
    : loop_(loop), arrival_(std::move(arrival)), removal_(std::move(removal)), sources_(std::move(sources)) {}

// The loop's callbacks refer to this object and its folders, so they are withdrawn before the
// members go and the descriptors close.
DeviceWatcher::~DeviceWatcher() {
    if (udevWatch_) loop_.unwatch(udevWatch_);
    for (auto& folder : folders_) {
        if (folder->watch) loop_.unwatch(folder->watch);
    }
}

bool DeviceWatcher::start() {
    auto u = std::make_unique<Udev>();
    u->context = udev_new();
    if (u->context) u->monitor = udev_monitor_new_from_netlink(u->context, "udev");
    // The filter is installed before receiving starts, so that events of other subsystems do not
    // queue up.
    if (u->monitor && udev_monitor_filter_add_match_subsystem_devtype(u->monitor, "tty", nullptr) >= 0 &&
        udev_monitor_enable_receiving(u->monitor) >= 0) {
        udev_ = std::move(u);
        udevWatch_ = loop_.watchReadable(udev_monitor_get_fd(udev_->monitor), [this] { onUdevReadable(); });
    }

    if (sources_.empty()) sources_ = systemPortSources();
    for (auto& source : sources_) {
        const auto path = source->watchedFolder();
        if (!path) continue;
        auto folder = std::make_unique<FolderWatch>();
        folder->source = source.get();
        folder->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // A folder that cannot be watched is dropped, and its destructor closes the descriptor.
        // Non-blocking mode is needed by the read loop in onFolderReadable.
        if (folder->inotifyFd < 0 ||
            ::inotify_add_watch(folder->inotifyFd, path->c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0)
            continue;
        // Listed after the watch is in place: a change in between raises an event, whereas the
        // reverse order could lose it.
        folder->listed = listedDevices(*source);
        // The reference stays valid when folders_ grows, because only the owning pointers move.
        FolderWatch& watched = *folder;
        folder->watch = loop_.watchReadable(folder->inotifyFd, [this, &watched] { onFolderReadable(watched); });
        folders_.push_back(std::move(folder));
    }
    return udevWatch_ != 0 || !folders_.empty();
}

void DeviceWatcher::onUdevReadable() {
    udev_device* device = udev_monitor_receive_device(udev_->monitor);
    if (!device) return;
    const char* action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    // The node and action strings belong to the device, so all that is needed from them is taken
    // before the unref.
    const std::u16string path = node ? platform::fromUtf8(node) : std::u16string();
    const bool added = action && std::strcmp(action, "add") == 0;
    const bool removed = action && std::strcmp(action, "remove") == 0;
    udev_device_unref(device);
    if (path.empty()) return;
    if (added && arrival_) arrival_(path);
    if (removed && removal_) removal_(path);
}

void DeviceWatcher::onFolderReadable(FolderWatch& folder) {
    // The events only say that something changed; the listing says what.
    alignas(inotify_event) char buffer[4096];
    // Empties the queue; the read fails once nothing is left, which ends the loop.
    while (::read(folder.inotifyFd, buffer, sizeof buffer) > 0) {
    }
    std::set<std::string> now = listedDevices(*folder.source);
    const DeviceListChange change = diffDeviceLists(folder.listed, now);
    // Stored before the callbacks run, so the next comparison starts from this listing.
    folder.listed = std::move(now);
    // Removals go first: a card swapped within one listing is disconnected before its successor
    // arrives, and onPortArrival connects only when disconnected.
    for (const auto& device : change.removed)
        if (removal_) removal_(platform::fromUtf8(device));
    for (const auto& device : change.arrived)
        if (arrival_) arrival_(platform::fromUtf8(device));
}

} // namespace korven::link
