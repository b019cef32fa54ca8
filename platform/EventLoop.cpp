/*
 * Holds the process-wide event loop pointer in an atomic, without owning the loop.
 */
#include "platform/EventLoop.h"

#include <atomic>

namespace korven::platform {
namespace {
std::atomic<EventLoop*> g_loop{nullptr};
}

void installEventLoop(EventLoop* loop) { g_loop.store(loop); }
EventLoop* eventLoop() { return g_loop.load(); }

} // namespace korven::platform
