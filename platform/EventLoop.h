#pragma once
#include <functional>

namespace korven::platform {

// The program's event loop as the Qt-free libraries see it. The program
// installs one (Qt adapter in the GUI, PollEventLoop in korvenctl and tests);
// the port component watches its descriptor through it so that unsolicited
// bytes are delivered on the UI thread, and the SMS library's "dispatch
// waiting messages" steps call pumpPending().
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
    // Handles what is waiting now without blocking, then returns.
    virtual void pumpPending() = 0;

protected:
    ~EventLoop() = default;
};

// The process-wide loop; null until the program installs one.
void installEventLoop(EventLoop* loop);
EventLoop* eventLoop();

} // namespace korven::platform
