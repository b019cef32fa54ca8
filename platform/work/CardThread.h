#pragma once
// The card thread: the one thread besides the window's that talks to the
// card. Its loop watches the port for the card's unsolicited output and runs
// the operations' card calls one at a time, so neither ever runs on the
// window's call stack. Results go home through the window's own loop.
#include <functional>
#include <thread>

#include "platform/PollEventLoop.h"
#include "platform/work/CardRunner.h"

namespace korven::work {

class CardThread final : public CardRunner {
public:
    // holdLine(true/false) holds and lets go of the card's port around each
    // call (the port component's hold), so that its watch and a call on the
    // window's thread wait for it; home runs each call's continuation.
    CardThread(platform::EventLoop& home, std::function<void(bool)> holdLine);
    // Stops the thread after the call it is running; calls still queued are
    // dropped with their continuations.
    ~CardThread();
    CardThread(const CardThread&) = delete;
    CardThread& operator=(const CardThread&) = delete;

    // The thread's loop: the port component watches its descriptor here.
    platform::EventLoop& loop() { return loop_; }
    // Ends the thread now (before the port it watches is released).
    void stop();

    void post(std::function<void()> call, std::function<void()> home) override;
    void here(const std::function<void()>& call) override;
    void toHome(std::function<void()> task) override;

private:
    platform::EventLoop& home_;
    std::function<void(bool)> holdLine_;
    platform::PollEventLoop loop_;
    std::thread thread_;
};

}  // namespace korven::work
