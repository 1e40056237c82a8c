// A step of the HID download that can wait without a loop of its own: at each wait it is
// suspended, and the window resumes it from its event loop, so that a close, a signal or a second
// press is handled at once instead of inside the download's wait.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace hid_download {

// A coroutine that gives a T. It starts when awaited, or by start() at the top; an awaiting step
// goes on when it ends. Destroying a suspended task ends it there, with the steps it awaits.
template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type {
        T value{};
        std::coroutine_handle<> continuation = std::noop_coroutine();

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept
            {
                return done.promise().continuation;
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T result) { value = std::move(result); }
        void unhandled_exception() { std::terminate(); }
    };

    Task(Task &&other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task &operator=(Task &&) = delete;
    ~Task()
    {
        if (handle_)
            handle_.destroy();
    }

    // The top of a download: runs it until its first wait, or to its end.
    void start() { handle_.resume(); }
    bool done() const { return handle_.done(); }
    const T &result() const { return handle_.promise().value; }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() { return std::move(handle_.promise().value); }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

} // namespace hid_download
