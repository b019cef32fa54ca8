#pragma once
#include <functional>

namespace korven::platform {

// The program's event loop as the Qt-free libraries see it. The program
// installs one (Qt adapter in the GUI, PollEventLoop in korvenctl and tests);
// the port component watches its descriptor through it. In the window's
// program that is the card thread's loop (platform/work/CardThread.h).
class EventLoop {
public:
    using Callback = std::function<void()>;
    using WatchId = int;

    // Calls onReadable on the loop's thread whenever fd is readable or hung
    // up, until unwatch. Returns an id > 0, or 0 on failure.
    virtual WatchId watchReadable(int fd, Callback onReadable) = 0;
    virtual void unwatch(WatchId id) = 0;
    // Runs a function on the loop's thread later (safe from any thread).
    virtual void postTask(Callback task) = 0;

protected:
    ~EventLoop() = default;
};

// The process-wide loop; null until the program installs one.
void installEventLoop(EventLoop* loop);
EventLoop* eventLoop();

} // namespace korven::platform
