#pragma once
// A MessageTarget for the Qt-free programs: message numbers mapped to
// handlers, run on the thread of the event loop it was made with (the UI
// thread). send() from that thread calls the handler at once; from another
// thread it queues the call and waits for its result. post() always queues.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/EventLoop.h"
#include "platform/MessageTarget.h"

namespace korven::platform {

class MessageHandlers final : public MessageTarget {
public:
    using Handler = std::function<std::intptr_t(std::uintptr_t wParam, std::intptr_t lParam)>;

    // loop: the loop whose thread handles the messages; the calling thread
    // is taken as that thread.
    explicit MessageHandlers(EventLoop& loop);
    ~MessageHandlers();
    MessageHandlers(const MessageHandlers&) = delete;
    MessageHandlers& operator=(const MessageHandlers&) = delete;

    // Replaces the handler of message; an empty one removes it.
    void on(unsigned message, Handler handler);

    // A message without a handler gives 0.
    std::intptr_t send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    std::intptr_t dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    EventLoop& loop_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::map<unsigned, Handler> handlers_;
    // Posted calls still queued hold this; they do nothing once it is gone.
    std::shared_ptr<MessageHandlers*> self_;
};

} // namespace korven::platform
