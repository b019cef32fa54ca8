// Operations as coroutines: the same code runs its card calls at once
// without a runner, and on the card thread with one, resuming at home.
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/PollEventLoop.h"
#include "platform/work/CardThread.h"
#include "platform/work/Task.h"

using namespace korven;

namespace {

// An operation of three card calls with logic between them.
work::Task<int> sumOfCalls(work::CardRunner* runner, std::thread::id& callThread, std::thread::id& homeThread) {
    // The two thread ids are reference parameters, so the caller's variables must outlive the
    // coroutine, not just the call that creates it.
    int sum = 0;
    for (int i = 1; i <= 3; ++i) {
        sum += co_await work::onCard(runner, [&, i] {
            callThread = std::this_thread::get_id();
            return i;
        });
        // Recorded after the co_await, so this is the thread the operation resumed on, not the one
        // the call ran on.
        homeThread = std::this_thread::get_id();
    }
    co_return sum;
}

work::Task<int> failingCall(work::CardRunner* runner) {
    // The exception has to cross from the card call to the co_await and then out of this task to
    // whoever awaits it.
    co_return co_await work::onCard(runner, []() -> int { throw std::runtime_error("card gone"); });
}

work::Task<int> nested(work::CardRunner* runner) {
    std::thread::id a, b;
    const int first = co_await sumOfCalls(runner, a, b);
    const int second = co_await sumOfCalls(runner, a, b);
    co_return first + second;
}

}  // namespace

TEST(CardWork, WithoutARunnerEveryCallRunsAtOnceOnTheCaller) {
    std::thread::id call, home;
    EXPECT_EQ(work::runNow(sumOfCalls(nullptr, call, home)), 6);
    EXPECT_EQ(call, std::this_thread::get_id());
    EXPECT_EQ(work::runNow(nested(nullptr)), 12);
    EXPECT_THROW(work::runNow(failingCall(nullptr)), std::runtime_error);
}

TEST(CardWork, OnTheCardThreadCallsRunThereAndTheOperationResumesAtHome) {
    // The loop is declared before the card thread that refers to it, so it is destroyed after it.
    platform::PollEventLoop home;
    int holds = 0, releases = 0;
    work::CardThread card(home, [&](bool on) { ++(on ? holds : releases); });
    std::thread::id call, back;
    std::optional<int> result;
    work::start<int>(sumOfCalls(&card, call, back), [&](int r) {
        result = r;
        home.quit();
    });
    EXPECT_FALSE(result) << "nothing ran on the caller's stack";
    ASSERT_TRUE(home.runFor(std::chrono::seconds(5)));
    EXPECT_EQ(result, 6);
    EXPECT_NE(call, std::this_thread::get_id());
    EXPECT_EQ(back, std::this_thread::get_id());
    // The counters are plain ints, so they are read only once the card thread has been stopped.
    card.stop();
    EXPECT_EQ(holds, 3) << "the port is held for each call";
    EXPECT_EQ(releases, 3);
}

TEST(CardWork, AFailedCallReachesTheOperationAtHome) {
    platform::PollEventLoop home;
    work::CardThread card(home, {});
    bool caught = false;
    // The runner and the flag are passed as parameters, not captured. Parameters are kept in the
    // coroutine's frame, while captures live in the lambda object, a temporary that is gone when
    // this statement ends and before the coroutine has finished.
    work::start(
        [](work::CardRunner* runner, bool& caught) -> work::Task<void> {
            try {
                co_await failingCall(runner);
            } catch (const std::runtime_error&) {
                caught = true;
            }
        }(&card, caught),
        [&] { home.quit(); });
    ASSERT_TRUE(home.runFor(std::chrono::seconds(5)));
    EXPECT_TRUE(caught);
}
