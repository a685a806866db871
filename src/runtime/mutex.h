// An asynchronous mutex, granted in request order. Unlike std::mutex it may be held
// across suspensions; the Guard unlocks when it goes away.
//
//   auto guard = co_await mutex.async_lock(asio::use_awaitable);
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>

#include "runtime/waiter.h"

namespace vantrel::rt {

namespace asio = boost::asio;

namespace detail {
class AsyncMutexState;
}

class AsyncMutex {
public:
    // Ownership of the lock; move-only. An empty guard (default, moved-from, or from a
    // cancelled lock) owns nothing.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept : state_(std::move(other.state_)) {}
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { unlock(); }

        [[nodiscard]] bool owns_lock() const noexcept { return state_ != nullptr; }
        explicit operator bool() const noexcept { return owns_lock(); }
        // Releases early: the oldest waiter, if any, gets the lock.
        void unlock();

    private:
        friend class detail::AsyncMutexState;
        explicit Guard(std::shared_ptr<detail::AsyncMutexState> state) : state_(std::move(state)) {}

        std::shared_ptr<detail::AsyncMutexState> state_;
    };

    using LockSignature = void(boost::system::error_code, Guard);

    AsyncMutex();
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;
    // Pending lock requests end with operation_aborted; guards still out stay valid.
    ~AsyncMutex();

    // Completes with a guard once every earlier request has had and released the
    // lock. Cancellation: operation_aborted with an empty guard, the lock untouched.
    template <class CompletionToken>
    auto async_lock(CompletionToken&& token);

    // The lock if it is free and nobody waits for it.
    [[nodiscard]] std::optional<Guard> try_lock();

private:
    std::shared_ptr<detail::AsyncMutexState> state_;
};

namespace detail {

class AsyncMutexState final : public WaitOwner {
public:
    using Guard = AsyncMutex::Guard;
    using Signature = AsyncMutex::LockSignature;

    template <class Handler>
    void start_lock(Handler&& handler) {
        bool granted = false;
        {
            std::lock_guard lock(mutex_);
            if (open_ && !locked_) {
                locked_ = true;
                granted = true;
            } else if (open_) {
                waits_.park(std::forward<Handler>(handler), shared_from_this());
                return;
            }
        }
        if (granted) {
            post_completion(std::forward<Handler>(handler), boost::system::error_code(), make_guard());
        } else {
            post_completion(std::forward<Handler>(handler),
                            boost::system::error_code(asio::error::operation_aborted), Guard());
        }
    }

    std::optional<Guard> try_lock();
    void unlock();
    void close();

    void cancel_wait(std::uint64_t id) override;
    void drop_wait(std::uint64_t id) override;

private:
    Guard make_guard() {
        return Guard(std::static_pointer_cast<AsyncMutexState>(shared_from_this()));
    }
    std::optional<WaitQueue<Signature>::Entry> take(std::uint64_t id);

    std::mutex mutex_;
    bool locked_ = false;
    bool open_ = true;
    WaitQueue<Signature> waits_;
};

struct AsyncLockInitiation {
    explicit AsyncLockInitiation(std::shared_ptr<AsyncMutexState> s) : state(std::move(s)) {}
    std::shared_ptr<AsyncMutexState> state;

    template <class Handler>
    void operator()(Handler&& handler) const {
        state->start_lock(std::forward<Handler>(handler));
    }
};

}  // namespace detail

template <class CompletionToken>
auto AsyncMutex::async_lock(CompletionToken&& token) {
    return asio::async_initiate<CompletionToken, LockSignature>(detail::AsyncLockInitiation{state_}, token);
}

}  // namespace vantrel::rt
