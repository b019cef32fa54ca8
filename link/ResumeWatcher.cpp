#include "link/ResumeWatcher.h"

#ifdef KORVEN_HAVE_SDBUS
#include <systemd/sd-bus.h>
#endif

namespace korven::link {

#ifdef KORVEN_HAVE_SDBUS
struct ResumeWatcher::Bus {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    ~Bus() {
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
    }
};

namespace {
int onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*) {
    int sleeping = 1;
    if (sd_bus_message_read(message, "b", &sleeping) >= 0 && !sleeping)
        (*static_cast<std::function<void()>*>(userdata))();
    return 0;
}
} // namespace

bool ResumeWatcher::start() {
    auto bus = std::make_unique<Bus>();
    if (sd_bus_open_system(&bus->bus) < 0) return false;
    if (sd_bus_match_signal(bus->bus, &bus->slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "PrepareForSleep", onPrepareForSleep, &resumed_) < 0)
        return false;
    const int fd = sd_bus_get_fd(bus->bus);
    if (fd < 0) return false;
    bus_ = std::move(bus);
    watch_ = loop_.watchReadable(fd, [this] { onReadable(); });
    return watch_ != 0;
}

void ResumeWatcher::onReadable() {
    // Handle every queued message; the signal handler runs from here.
    while (sd_bus_process(bus_->bus, nullptr) > 0) {
    }
}
#else
struct ResumeWatcher::Bus {};
bool ResumeWatcher::start() { return false; }
void ResumeWatcher::onReadable() {}
#endif

ResumeWatcher::ResumeWatcher(platform::EventLoop& loop, std::function<void()> resumed)
    : loop_(loop), resumed_(std::move(resumed)) {}

ResumeWatcher::~ResumeWatcher() {
    if (watch_) loop_.unwatch(watch_);
}

} // namespace korven::link
