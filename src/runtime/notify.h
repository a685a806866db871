// Wake-all notification without a stored permit.
//
// notify_all() wakes the waits parked at that moment; a notification nobody waits
// for is lost. To wait for "anything that happens after now" without a gap, arm
// first:
//
//   for (;;) {
//       auto armed = changes.arm();
//       if (done(read_counters())) break;
//       co_await armed.async_wait(asio::use_awaitable);  // a notify_all() since arm() completes it at once
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>

#include "runtime/waiter.h"

namespace vantrel::rt {

namespace asio = boost::asio;

namespace detail {

class NotifyState final : public WaitOwner {
public:
    using Signature = void(boost::system::error_code);

    void notify_all();
    // Waits parked on a destroyed Notify end with operation_aborted.
    void close();
    std::uint64_t generation();

    // Completes once the generation moved past `armed_at`.
    template <class Handler>
    void start_wait(Handler&& handler, std::uint64_t armed_at) {
        boost::system::error_code ec;
        {
            std::lock_guard lock(mutex_);
            if (generation_ == armed_at) {
                if (open_) {
                    waits_.park(std::forward<Handler>(handler), shared_from_this());
                    return;
                }
                ec = asio::error::operation_aborted;
            }
        }
        post_completion(std::forward<Handler>(handler), ec);
    }

    void cancel_wait(std::uint64_t id) override;
    void drop_wait(std::uint64_t id) override;

private:
    std::optional<WaitQueue<Signature>::Entry> take(std::uint64_t id);

    std::mutex mutex_;
    std::uint64_t generation_ = 0;
    bool open_ = true;
    WaitQueue<Signature> waits_;
};

struct NotifyWaitInitiation {
    NotifyWaitInitiation(std::shared_ptr<NotifyState> s, std::uint64_t at) : state(std::move(s)), armed_at(at) {}
    std::shared_ptr<NotifyState> state;
    std::uint64_t armed_at;

    template <class Handler>
    void operator()(Handler&& handler) const {
        state->start_wait(std::forward<Handler>(handler), armed_at);
    }
};

}  // namespace detail

class Notify {
public:
    // A point in time after which any notify_all() completes the waits started from it.
    class Armed {
    public:
        // Completes when notify_all() was called after arm(), even if the wait starts
        // later. Cancellation: operation_aborted.
        template <class CompletionToken>
        auto async_wait(CompletionToken&& token) const {
            return asio::async_initiate<CompletionToken, void(boost::system::error_code)>(
                detail::NotifyWaitInitiation{state_, armed_at_}, token);
        }

    private:
        friend class Notify;
        Armed(std::shared_ptr<detail::NotifyState> state, std::uint64_t armed_at)
            : state_(std::move(state)), armed_at_(armed_at) {}

        std::shared_ptr<detail::NotifyState> state_;
        std::uint64_t armed_at_;
    };

    Notify();
    Notify(const Notify&) = delete;
    Notify& operator=(const Notify&) = delete;
    ~Notify();

    // Wakes every wait parked now. Thread-safe.
    void notify_all();

    [[nodiscard]] Armed arm() const;

    // Waits for the next notify_all(): arm() and wait in one step.
    template <class CompletionToken>
    auto async_wait(CompletionToken&& token) const {
        return arm().async_wait(std::forward<CompletionToken>(token));
    }

private:
    std::shared_ptr<detail::NotifyState> state_;
};

}  // namespace vantrel::rt
