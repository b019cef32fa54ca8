#pragma once
// A long card operation as a C++20 coroutine: it runs on the window's thread
// and suspends wherever it waits for the card, so the window keeps painting
// and no event loop ever runs inside it. Tasks are lazy: nothing runs until
// they are awaited or started. An awaiting task resumes its caller by
// symmetric transfer, so a chain of tasks never grows the stack.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace korven::work {

template <class T>
class Task;

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
            std::coroutine_handle<> next = done.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
    T take() {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void take() {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) noexcept : h_(h) {}
    Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (h_) h_.destroy();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        h_.promise().continuation = caller;
        return h_;
    }
    T await_resume() { return h_.promise().take(); }

    // Runs the task to its end on this thread, where none of its waits
    // suspends it (korvenctl and the tests run card calls inline); its
    // result, or its exception.
    T runInline() {
        h_.resume();
        if (!h_.done()) throw std::logic_error("runNow: the task waited");
        return h_.promise().take();
    }

private:
    Handle h_;
};

namespace detail {

template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>{std::coroutine_handle<Promise<T>>::from_promise(*this)};
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>{std::coroutine_handle<Promise<void>>::from_promise(*this)};
}

// Owns itself: starts at once and frees its frame when it ends.
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

template <class T>
Detached runDetached(Task<T> task, std::function<void(T)> done) {
    T result = co_await task;
    if (done) done(std::move(result));
}

inline Detached runDetached(Task<void> task, std::function<void()> done) {
    co_await task;
    if (done) done();
}

}  // namespace detail

// Starts task now; done runs with its result when it ends (on the thread
// that resumed it last: the window's, for every runner of this program).
template <class T>
void start(Task<T> task, std::function<void(T)> done = {}) {
    detail::runDetached(std::move(task), std::move(done));
}
inline void start(Task<void> task, std::function<void()> done = {}) {
    detail::runDetached(std::move(task), std::move(done));
}

// The task with its result left out, where only its end matters.
template <class T>
Task<void> drop(Task<T> task) {
    co_await task;
}

// Runs a task whose waits all complete at once (korvenctl and the tests run
// card calls inline) and gives its result.
template <class T>
T runNow(Task<T> task) {
    return task.runInline();
}

}  // namespace korven::work
