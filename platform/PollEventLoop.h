#pragma once
// The event loop of the Qt-free programs (korvenctl, the tests): poll(2) over
// the watched descriptors plus a self-pipe that wakes it for posted tasks.
// Watches and tasks run on the thread that calls run(), runFor() or
// runReady(); any thread may add or remove them.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "platform/EventLoop.h"

namespace korven::platform {

class PollEventLoop final : public EventLoop {
public:
    PollEventLoop();
    ~PollEventLoop();
    PollEventLoop(const PollEventLoop&) = delete;
    PollEventLoop& operator=(const PollEventLoop&) = delete;

    // False when the wake-up pipe could not be made; the loop then only runs
    // tasks when pumped.
    bool valid() const { return wakeRead_ >= 0; }

    WatchId watchReadable(int fd, Callback onReadable) override;
    void unwatch(WatchId id) override;
    void postTask(Callback task) override;
    // One turn of the loop without waiting: what is ready now runs, then it
    // returns. For the loop's owner (korvenctl, tests), never for work the
    // loop itself is running.
    void runReady();

    // Runs until quit() (from a task, a watch or another thread).
    void run();
    // Runs until quit() or until the time is up; returns true when quit.
    bool runFor(std::chrono::milliseconds time);
    void quit();

private:
    // Waits at most timeoutMs (-1: no limit) and handles what is ready.
    void iterate(int timeoutMs);
    void runTasks();
    void wake();

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex watchesMutex_;
    std::map<WatchId, std::pair<int, Callback>> watches_;  // guarded by watchesMutex_
    WatchId nextId_ = 1;  // guarded by watchesMutex_
    std::mutex tasksMutex_;
    std::deque<Callback> tasks_;
    bool quit_ = false;  // guarded by tasksMutex_
};

} // namespace korven::platform
