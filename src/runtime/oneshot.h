// One value, sent once, received once.
//
//   auto [tx, rx] = rt::oneshot<Reply>();
//   ... tx.send(reply);                                  // any thread
//   std::optional<Reply> reply = co_await rx.receive();  // nullopt: sender dropped unsent
//
// A value sent before the receive started is delivered. oneshot<void>() carries a Unit.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include "runtime/error.h"
#include "runtime/waiter.h"

namespace vantrel::rt {

namespace asio = boost::asio;

// The value of a one-shot (or channel) that carries no data.
struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

namespace detail {

template <class T>
class OneshotState final : public WaitOwner {
public:
    using Signature = void(boost::system::error_code, std::optional<T>);

    // False when the receiver is gone; the value is dropped.
    bool send(T value) {
        std::optional<typename WaitQueue<Signature>::Entry> receiver;
        {
            std::lock_guard lock(mutex_);
            sender_done_ = true;
            if (!receiver_alive_) return false;
            receiver = waits_.pop_front();
            if (!receiver) {
                value_.emplace(std::move(value));
                return true;
            }
        }
        std::move(receiver->waiter).complete({}, std::optional<T>(std::move(value)));
        return true;
    }

    void drop_sender() {
        std::deque<typename WaitQueue<Signature>::Entry> receivers;
        {
            std::lock_guard lock(mutex_);
            if (sender_done_) return;
            sender_done_ = true;
            receivers = waits_.take_all();
        }
        for (auto& r : receivers) std::move(r.waiter).complete(error::closed, std::nullopt);
    }

    void drop_receiver() {
        std::optional<T> value;
        std::deque<typename WaitQueue<Signature>::Entry> receives;
        {
            std::lock_guard lock(mutex_);
            receiver_alive_ = false;
            value = std::exchange(value_, std::nullopt);
            receives = waits_.take_all();
        }
        for (auto& r : receives) std::move(r.waiter).complete(asio::error::operation_aborted, std::nullopt);
    }

    template <class Handler>
    void start_receive(Handler&& handler) {
        std::optional<T> value;
        boost::system::error_code ec;
        {
            std::lock_guard lock(mutex_);
            if (value_) {
                value = std::exchange(value_, std::nullopt);
            } else if (sender_done_ || !receiver_alive_) {
                ec = error::closed;
            } else {
                waits_.park(std::forward<Handler>(handler), shared_from_this());
                return;
            }
        }
        post_completion(std::forward<Handler>(handler), ec, std::move(value));
    }

    void cancel_wait(std::uint64_t id) override {
        if (auto r = take(id)) std::move(r->waiter).complete(asio::error::operation_aborted, std::nullopt);
    }

    void drop_wait(std::uint64_t id) override { take(id); }

private:
    std::optional<typename WaitQueue<Signature>::Entry> take(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        return waits_.take(id);
    }

    std::mutex mutex_;
    std::optional<T> value_;
    bool sender_done_ = false;  // sent or dropped
    bool receiver_alive_ = true;
    WaitQueue<Signature> waits_;
};

template <class T>
struct OneshotReceiveInitiation {
    explicit OneshotReceiveInitiation(std::shared_ptr<OneshotState<T>> s) : state(std::move(s)) {}
    std::shared_ptr<OneshotState<T>> state;

    template <class Handler>
    void operator()(Handler&& handler) const {
        state->start_receive(std::forward<Handler>(handler));
    }
};

template <class T>
using OneshotValue = std::conditional_t<std::is_void_v<T>, Unit, T>;

}  // namespace detail

template <class T>
class OneshotSender {
public:
    using value_type = detail::OneshotValue<T>;

    explicit OneshotSender(std::shared_ptr<detail::OneshotState<value_type>> state) : state_(std::move(state)) {}
    OneshotSender(OneshotSender&&) noexcept = default;
    OneshotSender& operator=(OneshotSender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneshotSender(const OneshotSender&) = delete;
    OneshotSender& operator=(const OneshotSender&) = delete;
    // Destroying an unsent sender makes the receiver see `closed`.
    ~OneshotSender() { release(); }

    // Consumes the sender. False when the receiver is gone (or the sender was used).
    bool send(value_type value) {
        auto state = std::move(state_);
        return state && state->send(std::move(value));
    }

    bool send()
        requires std::is_void_v<T>
    {
        return send(Unit{});
    }

private:
    void release() {
        if (auto state = std::move(state_)) state->drop_sender();
    }

    std::shared_ptr<detail::OneshotState<value_type>> state_;
};

template <class T>
class OneshotReceiver {
public:
    using value_type = detail::OneshotValue<T>;
    using Signature = void(boost::system::error_code, std::optional<value_type>);

    explicit OneshotReceiver(std::shared_ptr<detail::OneshotState<value_type>> state) : state_(std::move(state)) {}
    OneshotReceiver(OneshotReceiver&&) noexcept = default;
    OneshotReceiver& operator=(OneshotReceiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneshotReceiver(const OneshotReceiver&) = delete;
    OneshotReceiver& operator=(const OneshotReceiver&) = delete;
    // Pending receives end with operation_aborted; a value already sent is dropped.
    ~OneshotReceiver() { release(); }

    // Completes with the value, or with error::closed when the sender was dropped
    // unsent (or the value was already taken). Cancellation: operation_aborted, and
    // the value stays for the next receive.
    template <class CompletionToken>
    auto async_receive(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, Signature>(
            detail::OneshotReceiveInitiation<value_type>{state_}, token);
    }

    // The value, or nullopt when the sender was dropped unsent. Await it before the
    // receiver goes away.
    asio::awaitable<std::optional<value_type>> receive() {
        auto [ec, value] = co_await async_receive(asio::as_tuple(asio::use_awaitable));
        if (ec && ec != error::closed) throw boost::system::system_error(ec);
        co_return std::move(value);
    }

private:
    void release() {
        if (auto state = std::move(state_)) state->drop_receiver();
    }

    std::shared_ptr<detail::OneshotState<value_type>> state_;
};

template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot() {
    auto state = std::make_shared<detail::OneshotState<detail::OneshotValue<T>>>();
    return {OneshotSender<T>(state), OneshotReceiver<T>(state)};
}

}  // namespace vantrel::rt
