// Multi-producer, single-consumer FIFO channels.
//
//   auto [tx, rx] = rt::unbounded_channel<Event>();   // send() never waits
//   auto [tx, rx] = rt::bounded_channel<Event>(64);    // try_send() / async_send() wait for room
//
// Sender<T> is copyable; the receiver sees error::closed once every sender is gone
// and nothing is queued. Destroying (or closing) the receiver makes every send fail.
// A cancelled receive takes nothing: the message stays for the next receive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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

enum class TrySendResult { sent, full, closed };
using TrySend = TrySendResult;

namespace detail {

template <class T>
class ChannelState final : public WaitOwner {
public:
    using ReceiveSignature = void(boost::system::error_code, std::optional<T>);
    using SendSignature = void(boost::system::error_code);
    using ReceiveWait = typename WaitQueue<ReceiveSignature>::Entry;
    using SendWait = typename WaitQueue<SendSignature, std::optional<T>>::Entry;

    explicit ChannelState(std::optional<std::size_t> capacity) : capacity_(capacity) {}

    TrySendResult try_send(T value) {
        std::optional<ReceiveWait> receiver;
        {
            std::lock_guard lock(mutex_);
            if (!receiver_open_) return TrySendResult::closed;
            // A parked receive means the queue is empty: hand the value over directly.
            receiver = receives_.pop_front();
            if (!receiver) {
                if (!has_room()) return TrySendResult::full;
                queue_.push_back(std::move(value));
                return TrySendResult::sent;
            }
        }
        std::move(receiver->waiter).complete({}, std::optional<T>(std::move(value)));
        return TrySendResult::sent;
    }

    template <class Handler>
    void start_send(Handler&& handler, T value) {
        std::optional<ReceiveWait> receiver;
        boost::system::error_code ec;
        {
            std::lock_guard lock(mutex_);
            if (!receiver_open_) {
                ec = error::closed;
            } else {
                receiver = receives_.pop_front();
                if (!receiver) {
                    if (!has_room()) {
                        sends_.park(std::forward<Handler>(handler), shared_from_this(), std::move(value));
                        return;
                    }
                    queue_.push_back(std::move(value));
                }
            }
        }
        if (receiver) std::move(receiver->waiter).complete({}, std::optional<T>(std::move(value)));
        post_completion(std::forward<Handler>(handler), ec);
    }

    template <class Handler>
    void start_receive(Handler&& handler) {
        std::optional<T> value;
        std::vector<SendWait> admitted;  // empty without an allocation, unlike a deque
        boost::system::error_code ec;
        {
            std::lock_guard lock(mutex_);
            value = pop(admitted);
            if (!value) {
                if (senders_ > 0 && receiver_open_) {
                    receives_.park(std::forward<Handler>(handler), shared_from_this());
                    return;
                }
                ec = error::closed;
            }
        }
        for (auto& s : admitted) std::move(s.waiter).complete({});
        post_completion(std::forward<Handler>(handler), ec, std::move(value));
    }

    std::optional<T> try_receive() {
        std::optional<T> value;
        std::vector<SendWait> admitted;
        {
            std::lock_guard lock(mutex_);
            value = pop(admitted);
        }
        for (auto& s : admitted) std::move(s.waiter).complete({});
        return value;
    }

    void add_sender() {
        std::lock_guard lock(mutex_);
        ++senders_;
    }

    void drop_sender() {
        std::deque<ReceiveWait> receivers;
        {
            std::lock_guard lock(mutex_);
            if (--senders_ == 0) receivers = receives_.take_all();
        }
        for (auto& r : receivers) std::move(r.waiter).complete(error::closed, std::nullopt);
    }

    // Refuses further sends; what is queued can still be received.
    void close() {
        std::deque<SendWait> refused;
        std::deque<ReceiveWait> receivers;
        {
            std::lock_guard lock(mutex_);
            receiver_open_ = false;
            refused = sends_.take_all();
            receivers = receives_.take_all();
        }
        for (auto& s : refused) std::move(s.waiter).complete(error::closed);
        for (auto& r : receivers) std::move(r.waiter).complete(error::closed, std::nullopt);
    }

    void drop_receiver() {
        std::deque<T> dropped;
        std::deque<SendWait> refused;
        std::deque<ReceiveWait> receivers;
        {
            std::lock_guard lock(mutex_);
            receiver_open_ = false;
            dropped = std::exchange(queue_, {});
            refused = sends_.take_all();
            receivers = receives_.take_all();
        }
        for (auto& s : refused) std::move(s.waiter).complete(error::closed);
        for (auto& r : receivers) std::move(r.waiter).complete(asio::error::operation_aborted, std::nullopt);
    }

    void cancel_wait(std::uint64_t id) override {
        std::optional<ReceiveWait> receiver;
        std::optional<SendWait> sender;
        {
            std::lock_guard lock(mutex_);
            receiver = receives_.take(id);
            if (!receiver) sender = sends_.take(id);
        }
        if (receiver) std::move(receiver->waiter).complete(asio::error::operation_aborted, std::nullopt);
        if (sender) std::move(sender->waiter).complete(asio::error::operation_aborted);
    }

    void drop_wait(std::uint64_t id) override {
        std::optional<ReceiveWait> receiver;  // destroyed after the lock is released
        std::optional<SendWait> sender;
        std::lock_guard lock(mutex_);
        receiver = receives_.take(id);
        if (!receiver) sender = sends_.take(id);
    }

private:
    [[nodiscard]] bool has_room() const noexcept {
        return !capacity_ || (queue_.size() < *capacity_ && sends_.empty());
    }

    // Takes the oldest message and lets waiting senders into the room it leaves.
    std::optional<T> pop(std::vector<SendWait>& admitted) {
        if (queue_.empty()) return std::nullopt;
        std::optional<T> value(std::move(queue_.front()));
        queue_.pop_front();
        while (capacity_ && queue_.size() < *capacity_ && !sends_.empty()) {
            auto sender = sends_.pop_front();
            queue_.push_back(std::move(*sender->extra));
            admitted.push_back(std::move(*sender));
        }
        return value;
    }

    std::mutex mutex_;
    std::deque<T> queue_;
    std::optional<std::size_t> capacity_;  // nullopt: unbounded
    std::size_t senders_ = 1;
    bool receiver_open_ = true;  // false once the receiver closed or went away
    WaitQueue<ReceiveSignature> receives_;
    WaitQueue<SendSignature, std::optional<T>> sends_;  // each with the value it brings
};

template <class T>
struct ChannelReceiveInitiation {
    explicit ChannelReceiveInitiation(std::shared_ptr<ChannelState<T>> s) : state(std::move(s)) {}
    std::shared_ptr<ChannelState<T>> state;

    template <class Handler>
    void operator()(Handler&& handler) const {
        state->start_receive(std::forward<Handler>(handler));
    }
};

template <class T>
struct ChannelSendInitiation {
    explicit ChannelSendInitiation(std::shared_ptr<ChannelState<T>> s) : state(std::move(s)) {}
    std::shared_ptr<ChannelState<T>> state;

    template <class Handler>
    void operator()(Handler&& handler, T value) const {
        state->start_send(std::forward<Handler>(handler), std::move(value));
    }
};

}  // namespace detail

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) state_->add_sender();
    }
    Sender& operator=(const Sender& other) {
        if (this != &other) *this = Sender(other);
        return *this;
    }
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // Never waits. Unbounded channel: false only when the receiver is gone. Bounded
    // channel: the same as try_send(value) == TrySendResult::sent.
    bool send(T value) { return try_send(std::move(value)) == TrySendResult::sent; }

    // Never waits: sent, full (a bounded channel has no room, or senders are already
    // waiting for it), or closed (the receiver is gone). Unless sent, the value is dropped.
    TrySendResult try_send(T value) { return state_->try_send(std::move(value)); }

    // Waits for room, in arrival order among waiting senders. Completes with
    // error::closed when the receiver is gone or closes; with operation_aborted when
    // cancelled. The value is dropped unless the completion is a success.
    template <class CompletionToken>
    auto async_send(T value, CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code)>(
            detail::ChannelSendInitiation<T>{state_}, token, std::move(value));
    }

private:
    void release() {
        if (auto state = std::move(state_)) state->drop_sender();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    // Queued messages are dropped, senders fail from now on, pending receives end
    // with operation_aborted.
    ~Receiver() { release(); }

    // The oldest message; error::closed once every sender is gone (or close() was
    // called) and nothing is queued. Cancellation: operation_aborted, nothing taken.
    template <class CompletionToken>
    auto async_receive(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::optional<T>)>(
            detail::ChannelReceiveInitiation<T>{state_}, token);
    }

    // The oldest message, or nullopt once the channel is closed and drained. Await it
    // before the receiver goes away.
    asio::awaitable<std::optional<T>> receive() {
        auto [ec, value] = co_await async_receive(asio::as_tuple(asio::use_awaitable));
        if (ec && ec != error::closed) throw boost::system::system_error(ec);
        co_return std::move(value);
    }

    // The oldest message if one is queued; never waits.
    std::optional<T> try_receive() { return state_->try_receive(); }

    // Refuses further sends (waiting senders get error::closed); queued messages can
    // still be received.
    void close() { state_->close(); }

private:
    void release() {
        if (auto state = std::move(state_)) state->drop_receiver();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>(std::nullopt);
    return {Sender<T>(state), Receiver<T>(state)};
}

// `capacity` messages fit in the queue; at least 1.
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(std::max<std::size_t>(1, capacity));
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace vantrel::rt
