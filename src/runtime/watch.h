// A single-value broadcast: one sender publishes the current value, any number of
// receivers read it and wait for it to change.
//
//   auto [tx, rx] = rt::watch<State>(State::starting);
//   tx.send(State::running);                 // wakes every receiver waiting for a change
//   co_await rx.async_changed(asio::use_awaitable);
//   State now = rx.value();
//
// Each receiver (each copy) remembers the version it has seen; async_changed
// completes as soon as the current version differs from it, so a change made
// between reading the value and waiting is never missed. Intermediate values may be
// skipped: receivers see the latest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>

#include "runtime/error.h"
#include "runtime/waiter.h"

namespace vantrel::rt {

namespace asio = boost::asio;

namespace detail {

// The version a receiver has seen; shared with its parked waits, which update it.
using SeenVersion = std::shared_ptr<std::atomic<std::uint64_t>>;

template <class T>
class WatchState final : public WaitOwner {
public:
    using Signature = void(boost::system::error_code);

    explicit WatchState(T initial) : value_(std::move(initial)) {}

    bool send(T value) {
        std::deque<typename WaitQueue<Signature, SeenVersion>::Entry> woken;
        {
            std::lock_guard lock(mutex_);
            if (receivers_ == 0) return false;
            std::swap(value_, value);  // the old value is destroyed outside the lock
            ++version_;
            woken = waits_.take_all();
            for (auto& w : woken) w.extra->store(version_, std::memory_order_relaxed);
        }
        for (auto& w : woken) std::move(w.waiter).complete({});
        return true;
    }

    void drop_sender() {
        std::deque<typename WaitQueue<Signature, SeenVersion>::Entry> woken;
        {
            std::lock_guard lock(mutex_);
            sender_alive_ = false;
            woken = waits_.take_all();
        }
        for (auto& w : woken) std::move(w.waiter).complete(error::closed);
    }

    SeenVersion add_receiver(std::uint64_t seen) {
        std::lock_guard lock(mutex_);
        ++receivers_;
        return std::make_shared<std::atomic<std::uint64_t>>(seen);
    }

    SeenVersion add_receiver_at_current() {
        std::lock_guard lock(mutex_);
        ++receivers_;
        return std::make_shared<std::atomic<std::uint64_t>>(version_);
    }

    // Pending waits of the dropped receiver end with operation_aborted.
    void drop_receiver(const SeenVersion& seen) {
        std::deque<typename WaitQueue<Signature, SeenVersion>::Entry> aborted;
        {
            std::lock_guard lock(mutex_);
            --receivers_;
            aborted = waits_.take_if([&](auto& w) { return w.extra == seen; });
        }
        for (auto& w : aborted) std::move(w.waiter).complete(asio::error::operation_aborted);
    }

    [[nodiscard]] std::size_t receiver_count() {
        std::lock_guard lock(mutex_);
        return receivers_;
    }

    [[nodiscard]] T value() {
        std::lock_guard lock(mutex_);
        return value_;
    }

    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
    [[nodiscard]] const T& value_locked() const noexcept { return value_; }

    [[nodiscard]] bool has_changed(const SeenVersion& seen) {
        std::lock_guard lock(mutex_);
        return version_ != seen->load(std::memory_order_relaxed);
    }

    template <class Handler>
    void start_changed(Handler&& handler, SeenVersion seen) {
        boost::system::error_code ec;
        {
            std::lock_guard lock(mutex_);
            if (version_ != seen->load(std::memory_order_relaxed)) {
                seen->store(version_, std::memory_order_relaxed);
            } else if (!sender_alive_) {
                ec = error::closed;
            } else {
                waits_.park(std::forward<Handler>(handler), shared_from_this(), std::move(seen));
                return;
            }
        }
        post_completion(std::forward<Handler>(handler), ec);
    }

    void cancel_wait(std::uint64_t id) override {
        if (auto w = take(id)) std::move(w->waiter).complete(asio::error::operation_aborted);
    }

    void drop_wait(std::uint64_t id) override { take(id); }

private:
    std::optional<typename WaitQueue<Signature, SeenVersion>::Entry> take(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        return waits_.take(id);
    }

    std::mutex mutex_;
    T value_;
    std::uint64_t version_ = 0;
    bool sender_alive_ = true;
    std::size_t receivers_ = 0;
    WaitQueue<Signature, SeenVersion> waits_;
};

template <class T>
struct WatchChangedInitiation {
    WatchChangedInitiation(std::shared_ptr<WatchState<T>> s, SeenVersion v) : state(std::move(s)), seen(std::move(v)) {}
    std::shared_ptr<WatchState<T>> state;
    SeenVersion seen;

    template <class Handler>
    void operator()(Handler&& handler) const {
        state->start_changed(std::forward<Handler>(handler), seen);
    }
};

}  // namespace detail

// Read access to a watch's value that holds the watch's lock: keep it short, and
// never across a suspension.
template <class T>
class WatchRef {
public:
    WatchRef(std::unique_lock<std::mutex> lock, const T& value) : lock_(std::move(lock)), value_(&value) {}
    const T& operator*() const noexcept { return *value_; }
    const T* operator->() const noexcept { return value_; }

private:
    std::unique_lock<std::mutex> lock_;
    const T* value_;
};

template <class T>
class WatchReceiver {
public:
    WatchReceiver(std::shared_ptr<detail::WatchState<T>> state, detail::SeenVersion seen)
        : state_(std::move(state)), seen_(std::move(seen)) {}

    // A copy starts with the seen version of the original and then goes its own way.
    WatchReceiver(const WatchReceiver& other)
        : state_(other.state_), seen_(state_ ? state_->add_receiver(other.seen_->load()) : nullptr) {}
    WatchReceiver& operator=(const WatchReceiver& other) {
        if (this != &other) *this = WatchReceiver(other);
        return *this;
    }
    WatchReceiver(WatchReceiver&& other) noexcept = default;
    WatchReceiver& operator=(WatchReceiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
            seen_ = std::move(other.seen_);
        }
        return *this;
    }
    ~WatchReceiver() { release(); }

    // The current value, copied.
    [[nodiscard]] T value() const { return state_->value(); }
    // The current value under the watch's lock, without a copy.
    [[nodiscard]] WatchRef<T> borrow() const {
        auto lock = state_->lock();
        return WatchRef<T>(std::move(lock), state_->value_locked());
    }

    // Whether a value this receiver has not seen was sent.
    [[nodiscard]] bool has_changed() const { return state_->has_changed(seen_); }

    // Completes when the version differs from the one this receiver last saw (and
    // marks it seen), or with error::closed when the sender is gone. Cancellation:
    // operation_aborted, nothing marked seen.
    template <class CompletionToken>
    auto async_changed(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code)>(
            detail::WatchChangedInitiation<T>{state_, seen_}, token);
    }

private:
    void release() {
        if (auto state = std::move(state_)) state->drop_receiver(seen_);
    }

    std::shared_ptr<detail::WatchState<T>> state_;
    detail::SeenVersion seen_;
};

template <class T>
class WatchSender {
public:
    explicit WatchSender(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)) {}
    WatchSender(WatchSender&&) noexcept = default;
    WatchSender& operator=(WatchSender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    WatchSender(const WatchSender&) = delete;
    WatchSender& operator=(const WatchSender&) = delete;
    // Receivers waiting for a change see error::closed.
    ~WatchSender() { release(); }

    // Stores the value and wakes every waiting receiver. Refused (false, value
    // unchanged) when no receiver exists.
    bool send(T value) { return state_->send(std::move(value)); }

    // A new receiver that has already seen the current value.
    [[nodiscard]] WatchReceiver<T> subscribe() const {
        auto seen = state_->add_receiver_at_current();
        return WatchReceiver<T>(state_, std::move(seen));
    }

    [[nodiscard]] std::size_t receiver_count() const { return state_->receiver_count(); }

private:
    void release() {
        if (auto state = std::move(state_)) state->drop_sender();
    }

    std::shared_ptr<detail::WatchState<T>> state_;
};

template <class T>
std::pair<WatchSender<T>, WatchReceiver<T>> watch(T initial) {
    auto state = std::make_shared<detail::WatchState<T>>(std::move(initial));
    auto seen = state->add_receiver_at_current();
    return {WatchSender<T>(state), WatchReceiver<T>(state, std::move(seen))};
}

}  // namespace vantrel::rt
