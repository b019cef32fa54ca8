/*
 * Queues each card call on the loop that thread_ runs, brackets it with holdLine_, and then posts
 * its continuation to the home loop.
 */
#include "platform/work/CardThread.h"

namespace korven::work {

// thread_ is declared last, so loop_ is already built when the new thread enters run.
CardThread::CardThread(platform::EventLoop& home, std::function<void(bool)> holdLine)
    : home_(home), holdLine_(std::move(holdLine)), thread_([this] { loop_.run(); }) {}

CardThread::~CardThread() { stop(); }

void CardThread::stop() {
    // A thread already joined is no longer joinable, so the destructor may follow an explicit
    // stop.
    if (!thread_.joinable()) return;
    loop_.quit();
    thread_.join();
}

void CardThread::post(std::function<void()> call, std::function<void()> home) {
    loop_.postTask([this, call = std::move(call), home = std::move(home)]() mutable {
        if (holdLine_) holdLine_(true);
        call();
        if (holdLine_) holdLine_(false);
        home_.postTask(std::move(home));
    });
}

void CardThread::toHome(std::function<void()> task) { home_.postTask(std::move(task)); }

void CardThread::here(const std::function<void()>& call) {
    if (holdLine_) holdLine_(true);
    call();
    if (holdLine_) holdLine_(false);
}

}  // namespace korven::work
