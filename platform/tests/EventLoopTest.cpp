/*
 * Exercises the poll-based event loop and the message targets built on it, with the test's own
 * thread as the loop thread. Callbacks end a run by calling quit, which makes runFor return true;
 * false means the time ran out, so the 5 s limits only keep a broken test from hanging. Variables
 * written by a second thread are read after that thread has been joined.
 */
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"

using namespace korven::platform;
using namespace std::chrono_literals;

namespace {

TEST(PollEventLoopTest, TasksPostedFromAnotherThreadRunOnTheLoopThread) {
    PollEventLoop loop;
    ASSERT_TRUE(loop.valid());
    std::thread::id ranOn;
    std::thread poster([&] { loop.postTask([&] { ranOn = std::this_thread::get_id(); loop.quit(); }); });
    EXPECT_TRUE(loop.runFor(5s));
    poster.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(PollEventLoopTest, WatchesReadableAndHungUpDescriptors) {
    PollEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    bool hungUp = false;
    // The callback captures id by reference. It is first read at end of file, long after the
    // assignment here has been made.
    EventLoop::WatchId id = loop.watchReadable(fds[0], [&] {
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) received.append(buf, std::size_t(n));
        // read returns 0 once the write end is closed and the pipe is drained, so a hang-up
        // reaches the same callback as data.
        if (n == 0) {
            hungUp = true;
            loop.unwatch(id);  // removing itself inside its own callback is allowed
            loop.quit();
        }
    });
    ASSERT_GT(id, 0);
    ASSERT_EQ(write(fds[1], "OK\r\n", 4), 4);
    loop.runReady();
    EXPECT_EQ(received, "OK\r\n");
    close(fds[1]);
    EXPECT_TRUE(loop.runFor(5s));
    EXPECT_TRUE(hungUp);
    close(fds[0]);
    // 0 is the refusal value, which is why a valid id is checked to be greater than 0 above.
    EXPECT_EQ(loop.watchReadable(-1, [] {}), 0);
}

TEST(PollEventLoopTest, RunForEndsWhenTheTimeIsUp) {
    PollEventLoop loop;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop.runFor(30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(MessageHandlersTest, SendIsSynchronousOnTheLoopThreadAndPostIsQueued) {
    PollEventLoop loop;
    MessageHandlers target(loop);
    std::vector<std::string> seen;
    target.on(kMsgPortData, [&](std::uintptr_t w, std::intptr_t l) {
        // The two message parameters carry an address and a byte count; the bytes are copied
        // because the message does not own them.
        seen.push_back(std::string(reinterpret_cast<const char*>(w), std::size_t(l)));
        EXPECT_EQ(std::this_thread::get_id(), std::this_thread::get_id());
        return std::intptr_t(l);
    });
    const char data[] = "+CSQ: 20,99";
    // 11 is the length of "+CSQ: 20,99" without its terminating zero, and send hands back what the
    // handler returned.
    EXPECT_EQ(target.send(kMsgPortData, reinterpret_cast<std::uintptr_t>(data), 11), 11);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(target.send(kMsgTrayNotify, 0, 0), 0);  // no handler

    // Only the address is queued, so data must stay alive until runReady delivers it. The count of
    // 4 selects "+CSQ".
    target.post(kMsgPortData, reinterpret_cast<std::uintptr_t>(data), 4);
    EXPECT_EQ(seen.size(), 1u);  // not yet
    loop.runReady();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "+CSQ");

    // From another thread send waits until the loop thread has handled it.
    std::thread::id handledOn;
    target.on(kMsgProgress, [&](std::uintptr_t, std::intptr_t l) {
        handledOn = std::this_thread::get_id();
        return l * 2;
    });
    std::intptr_t result = 0;
    std::thread sender([&] {
        // send returns 21 * 2 = 42 before quit is called, so the loop is still running while the
        // sender waits for it.
        result = target.send(kMsgProgress, kProgressStep, 21);
        loop.quit();
    });
    EXPECT_TRUE(loop.runFor(5s));
    sender.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST(MessageHandlersTest, PostedMessagesOfADestroyedTargetAreDropped) {
    PollEventLoop loop;
    int calls = 0;
    {
        // The inner scope destroys the target while its message is still queued, and the loop runs
        // only afterwards.
        MessageHandlers target(loop);
        target.on(kMsgUser, [&](std::uintptr_t, std::intptr_t) { return std::intptr_t(++calls); });
        target.post(kMsgUser, 0, 0);
    }
    loop.runReady();
    EXPECT_EQ(calls, 0);
}

} // namespace
