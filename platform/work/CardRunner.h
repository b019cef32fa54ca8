#pragma once
// Where a card call runs. The window's program gives operations a runner that
// runs each call on the card thread and resumes the operation on the
// window's thread; korvenctl and the tests give none, and the call runs at
// once on the caller's thread. Either way the operation's code is the same:
//     const int ok = co_await work::onCard(runner, [&] { return pb->selectStorage(location); });
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace korven::work {

class CardRunner {
public:
    // Runs call on the card thread with the port held for the whole call,
    // then home on the window's thread. Never runs either on the caller's
    // stack.
    virtual void post(std::function<void()> call, std::function<void()> home) = 0;
    // Runs call on this thread with the port held: for the few short calls
    // the window makes while nothing else may happen (its own question is
    // being answered). Waits for a card call already running to end.
    virtual void here(const std::function<void()>& call) = 0;
    // Runs task on the window's thread later: how a card call reports
    // progress while it runs.
    virtual void toHome(std::function<void()> task) = 0;

protected:
    ~CardRunner() = default;
};

// Runs call with the port held on this thread (at once, without a runner).
template <class F>
auto onThisThread(CardRunner* runner, F&& call) -> std::invoke_result_t<F&> {
    if (!runner) return call();
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        runner->here([&] { call(); });
    } else {
        std::optional<std::invoke_result_t<F&>> out;
        runner->here([&] { out.emplace(call()); });
        return std::move(*out);
    }
}

// Runs task on the window's thread: later with a runner, at once without.
inline void atHome(CardRunner* runner, std::function<void()> task) {
    if (runner) runner->toHome(std::move(task));
    else task();
}

namespace detail {

template <class F, class R = std::invoke_result_t<F&>>
class CardCall {
public:
    CardCall(CardRunner* runner, F call) : runner_(runner), call_(std::move(call)) {}

    bool await_ready() {
        if (runner_) return false;
        take();
        return true;
    }
    void await_suspend(std::coroutine_handle<> operation) {
        runner_->post([this] { take(); }, [operation] { operation.resume(); });
    }
    R await_resume() {
        if (error_) std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<R>) return std::move(*result_);
    }

private:
    void take() noexcept {
        try {
            if constexpr (std::is_void_v<R>) call_();
            else result_.emplace(call_());
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    struct Nothing {};
    CardRunner* runner_;
    F call_;
    std::optional<std::conditional_t<std::is_void_v<R>, Nothing, R>> result_;
    std::exception_ptr error_;
};

}  // namespace detail

// Awaitable: call on the card thread (or at once without a runner); the
// awaiting operation continues on its own thread with call's result.
template <class F>
auto onCard(CardRunner* runner, F call) {
    return detail::CardCall<F>(runner, std::move(call));
}

}  // namespace korven::work
