// A value shared between threads that can only be reached under its own lock.
#pragma once

#include <mutex>
#include <utility>

namespace merlo {

template <class T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    // Runs f on the value as one step under the lock and returns what f returns.
    template <class F>
    decltype(auto) with(F &&f)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }
    template <class F>
    decltype(auto) with(F &&f) const
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }

    T copy() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void replace(T value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

} // namespace merlo
