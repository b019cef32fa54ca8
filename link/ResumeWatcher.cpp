/*
 * Runs a callback when the machine wakes from sleep, by listening to logind on the system bus.
 * start() looks up the sd-bus functions at run time, subscribes to the sleep signal and gives the
 * connection's descriptor to the event loop. From then on a readable descriptor makes onReadable()
 * drain the bus, and that drain is what calls the signal handler. Built without sd-bus, start()
 * just returns false.
 */
#include "link/ResumeWatcher.h"

#ifdef KORVEN_HAVE_SDBUS
#include <systemd/sd-bus.h>

#include "platform/SharedLibrary.h"
#endif

namespace korven::link {

#ifdef KORVEN_HAVE_SDBUS
namespace {

// libsystemd, opened when a watcher first starts: most runs of korvenctl
// never watch for resume and should not carry it (and its own libraries).
struct SdBus {
    decltype(&sd_bus_open_system) openSystem = nullptr;
    decltype(&sd_bus_match_signal) matchSignal = nullptr;
    decltype(&sd_bus_get_fd) getFd = nullptr;
    decltype(&sd_bus_process) process = nullptr;
    decltype(&sd_bus_message_read) messageRead = nullptr;
    decltype(&sd_bus_slot_unref) slotUnref = nullptr;
    decltype(&sd_bus_flush_close_unref) flushCloseUnref = nullptr;
};

// The lookup runs once and its outcome is kept, so after a failure later calls return null without
// another try. One missing function fails the whole table: a non-null result has every pointer
// set.
const SdBus* openSdBus() {
    static const SdBus* const loaded = []() -> const SdBus* {
        void* lib = platform::openSharedLibrary("libsystemd.so.0");
        if (!lib) return nullptr;
        static SdBus api;
        const auto find = [lib](auto& fn, const char* name) { return platform::bindFunction(lib, fn, name); };
        const bool all = find(api.openSystem, "sd_bus_open_system") && find(api.matchSignal, "sd_bus_match_signal") &&
                         find(api.getFd, "sd_bus_get_fd") && find(api.process, "sd_bus_process") &&
                         find(api.messageRead, "sd_bus_message_read") && find(api.slotUnref, "sd_bus_slot_unref") &&
                         find(api.flushCloseUnref, "sd_bus_flush_close_unref");
        return all ? &api : nullptr;  // the library stays loaded: its objects may outlive us
    }();
    return loaded;
}

}  // namespace

struct ResumeWatcher::Bus {
    const SdBus& api;
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    explicit Bus(const SdBus& a) : api(a) {}
    // Also runs when start() gives up halfway, with slot or bus still null; both sd-bus calls
    // accept null.
    ~Bus() {
        api.slotUnref(slot);
        api.flushCloseUnref(bus);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
};

namespace {
int onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*) {
    // logind sends true before sleep and false after waking. Starting from 1 makes an unreadable
    // message count as going to sleep.
    int sleeping = 1;
    if (openSdBus()->messageRead(message, "b", &sleeping) >= 0 && !sleeping)
        (*static_cast<std::function<void()>*>(userdata))();
    return 0;
}
} // namespace

bool ResumeWatcher::start() {
    const SdBus* api = openSdBus();
    if (!api) return false;
    auto bus = std::make_unique<Bus>(*api);
    if (api->openSystem(&bus->bus) < 0) return false;
    if (api->matchSignal(bus->bus, &bus->slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", "PrepareForSleep", onPrepareForSleep, &resumed_) < 0)
        return false;
    const int fd = api->getFd(bus->bus);
    if (fd < 0) return false;
    // Stored before the watch begins, because onReadable() uses bus_; the early returns above
    // destroy the half-built Bus instead.
    bus_ = std::move(bus);
    watch_ = loop_.watchReadable(fd, [this] { onReadable(); });
    return watch_ != 0;
}

void ResumeWatcher::onReadable() {
    // Handle every queued message; the signal handler runs from here.
    while (bus_->api.process(bus_->bus, nullptr) > 0) {}
}
#else
struct ResumeWatcher::Bus {};
bool ResumeWatcher::start() { return false; }
void ResumeWatcher::onReadable() {}
#endif

ResumeWatcher::ResumeWatcher(platform::EventLoop& loop, std::function<void()> resumed)
    : loop_(loop), resumed_(std::move(resumed)) {}

ResumeWatcher::~ResumeWatcher() {
    // The watch ends here, before bus_ is destroyed and closes the descriptor the loop is
    // watching.
    if (watch_) loop_.unwatch(watch_);
}

} // namespace korven::link
