/*
 * Multiplexes descriptor callbacks and queued tasks onto the thread that pumps the loop. Each
 * turn, in iterate(), snapshots the watches, polls them together with the read end of a pipe,
 * drains the pipe, runs the queued tasks and then calls the ready watches. Other calls change the
 * shared state under its mutex first and write to the pipe afterwards, so the poll they interrupt
 * is followed by a turn that sees the change. Neither mutex is held while a callback runs, so
 * callbacks may use the loop.
 */
#include "platform/PollEventLoop.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace korven::platform {

PollEventLoop::PollEventLoop() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

PollEventLoop::~PollEventLoop() {
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

EventLoop::WatchId PollEventLoop::watchReadable(int fd, Callback onReadable) {
    // Ids start at 1, so 0 can mean that no watch was made.
    if (fd < 0 || !onReadable) return 0;
    WatchId id = 0;
    {
        std::lock_guard lock(watchesMutex_);
        id = nextId_++;
        watches_.emplace(id, std::make_pair(fd, std::move(onReadable)));
    }
    wake();  // a poll already waiting must see the new descriptor
    return id;
}

void PollEventLoop::unwatch(WatchId id) {
    {
        std::lock_guard lock(watchesMutex_);
        watches_.erase(id);
    }
    wake();
}

void PollEventLoop::wake() {
    if (wakeWrite_ < 0) return;
    char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

void PollEventLoop::postTask(Callback task) {
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void PollEventLoop::runTasks() {
    std::deque<Callback> ready;
    {
        std::lock_guard lock(tasksMutex_);
        // Swapping the queue out lets tasks post more without deadlock; those run on the next
        // turn, so a task that reposts itself cannot starve the watches.
        ready.swap(tasks_);
    }
    for (Callback& task : ready) {
        if (task) task();
    }
}

void PollEventLoop::iterate(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<WatchId> ids;
    if (wakeRead_ >= 0) fds.push_back(pollfd{wakeRead_, POLLIN, 0});
    {
        std::lock_guard lock(watchesMutex_);
        for (const auto& [id, watch] : watches_) {
            fds.push_back(pollfd{watch.first, POLLIN, 0});
            ids.push_back(id);
        }
    }
    {
        std::lock_guard lock(tasksMutex_);
        // Work already queued must not wait for a descriptor, so the poll becomes a mere check.
        if (!tasks_.empty() || quit_) timeoutMs = 0;
    }
    int n = ::poll(fds.data(), fds.size(), timeoutMs);
    // A signal still lets queued tasks run; n is then -1, which skips the watch loop below.
    if (n < 0 && errno != EINTR) return;
    // ids has no entry for the pipe, so the two lists are shifted: with a pipe, fds[1] belongs to
    // ids[0].
    std::size_t first = 0;
    if (wakeRead_ >= 0) {
        first = 1;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Bytes left behind would make the next poll return at once. The pipe is non-blocking,
            // so the read fails when it is empty and ends the loop.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
    }
    runTasks();
    for (std::size_t i = first; i < fds.size() && n > 0; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        // A callback (or another thread) may have removed this or any
        // other watch meanwhile.
        Callback callback;
        {
            std::lock_guard lock(watchesMutex_);
            auto it = watches_.find(ids[i - first]);
            if (it == watches_.end()) continue;
            // The copy keeps the callable alive if it removes its own watch while running.
            callback = it->second.second;
        }
        callback();
    }
}

void PollEventLoop::runReady() { iterate(0); }

void PollEventLoop::run() {
    for (;;) {
        {
            std::lock_guard lock(tasksMutex_);
            if (quit_) {
                // Clearing the request lets the loop be run again; a quit() made before run() ends
                // that run at once.
                quit_ = false;
                return;
            }
        }
        iterate(-1);
    }
}

bool PollEventLoop::runFor(std::chrono::milliseconds time) {
    auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        {
            std::lock_guard lock(tasksMutex_);
            if (quit_) {
                quit_ = false;
                return true;
            }
        }
        // Rounded up, so 0.4 ms left waits 1 ms instead of counting as time up.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        iterate(static_cast<int>(left.count()));
    }
}

void PollEventLoop::quit() {
    {
        std::lock_guard lock(tasksMutex_);
        quit_ = true;
    }
    if (wakeWrite_ >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
    }
}

} // namespace korven::platform
