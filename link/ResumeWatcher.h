#pragma once
// Resume from suspend: logind's PrepareForSleep(false) on the system bus.
// Without a system bus (or without sd-bus at build time) there are simply
// no resume events.
#include <functional>
#include <memory>

#include "platform/EventLoop.h"

namespace korven::link {

class ResumeWatcher {
public:
    ResumeWatcher(platform::EventLoop& loop, std::function<void()> resumed);
    ~ResumeWatcher();
    ResumeWatcher(const ResumeWatcher&) = delete;
    ResumeWatcher& operator=(const ResumeWatcher&) = delete;

    // False when no system bus is reachable.
    bool start();

private:
    struct Bus;
    void onReadable();

    platform::EventLoop& loop_;
    std::function<void()> resumed_;
    std::unique_ptr<Bus> bus_;
    platform::EventLoop::WatchId watch_ = 0;
};

} // namespace korven::link
