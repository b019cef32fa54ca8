/*
 * Keeps a table of handlers by message number and runs them through dispatch(), either directly or
 * from a task queued on the loop. Queued tasks share a heap cell holding this object's address;
 * the destructor nulls it, so a task that runs later finds null and a waiting send() gets 0. A
 * send() from another thread blocks until the loop's thread runs its task, so that thread must be
 * pumping the loop.
 */
#include "platform/MessageHandlers.h"

#include <future>
#include <memory>

namespace korven::platform {

MessageHandlers::MessageHandlers(EventLoop& loop)
    : loop_(loop), owner_(std::this_thread::get_id()), self_(std::make_shared<MessageHandlers*>(this)) {}

MessageHandlers::~MessageHandlers() {
    std::lock_guard lock(mutex_);
    *self_ = nullptr;
}

void MessageHandlers::on(unsigned message, Handler handler) {
    std::lock_guard lock(mutex_);
    if (handler)
        handlers_[message] = std::move(handler);
    else
        handlers_.erase(message);
}

std::intptr_t MessageHandlers::dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // The handler is copied out and called with the mutex released, so it may itself call on() or
    // send(), even to replace itself.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(message);
        if (it == handlers_.end()) return 0;
        handler = it->second;
    }
    return handler(wParam, lParam);
}

std::intptr_t MessageHandlers::send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (std::this_thread::get_id() == owner_) return dispatch(message, wParam, lParam);
    auto done = std::make_shared<std::promise<std::intptr_t>>();
    std::future<std::intptr_t> result = done->get_future();
    std::shared_ptr<MessageHandlers*> self = self_;
    loop_.postTask([self, done, message, wParam, lParam] {
        MessageHandlers* target = *self;
        done->set_value(target ? target->dispatch(message, wParam, lParam) : 0);
    });
    return result.get();
}

void MessageHandlers::post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::shared_ptr<MessageHandlers*> self = self_;
    loop_.postTask([self, message, wParam, lParam] {
        if (MessageHandlers* target = *self) target->dispatch(message, wParam, lParam);
    });
}

} // namespace korven::platform
