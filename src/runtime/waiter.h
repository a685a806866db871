// The plumbing shared by every primitive's asynchronous operations.
//
// A wait that cannot complete at once is parked as a Waiter in the primitive's
// shared state (a WaitOwner). The Waiter holds the type-erased handler, keeps work
// outstanding on the handler's executor, hooks the handler's cancellation slot and
// registers with ParkedWaits. Whoever completes it (a sender on any thread, a
// cancellation) takes it out of the state under the state's lock and calls
// complete() after releasing the lock; the handler then runs on its own associated
// executor, never inside the completer's call.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include <boost/asio/any_completion_executor.hpp>
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/execution.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/query.hpp>

#include "runtime/parked_waits.h"

namespace vantrel::rt::detail {

namespace asio = boost::asio;

// Completes `handler` with `args` on the handler's associated executor, later.
template <class Handler, class... Args>
void post_completion(Handler&& handler, Args... args) {
    auto executor = asio::get_associated_executor(handler);
    asio::post(executor, [handler = std::forward<Handler>(handler), ... args = std::move(args)]() mutable {
        std::move(handler)(std::move(args)...);
    });
}

// Installed in a parked wait's cancellation slot.
class CancelWait {
public:
    CancelWait(std::weak_ptr<WaitOwner> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}

    void operator()(asio::cancellation_type_t type) const {
        if (type == asio::cancellation_type::none) return;
        if (auto owner = owner_.lock()) owner->cancel_wait(id_);
    }

private:
    std::weak_ptr<WaitOwner> owner_;
    std::uint64_t id_;
};

template <class Signature>
class Waiter;

template <class... Args>
class Waiter<void(Args...)> {
public:
    template <class Handler>
    Waiter(Handler&& handler, const std::shared_ptr<WaitOwner>& owner, std::uint64_t id)
        // The completion is submitted later through a type-erased executor, so the
        // never-blocking requirement is fixed now, while the concrete type is known.
        : work_(asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked,
                             asio::execution::blocking.never)),
          ticket_(park_with(asio::get_associated_executor(handler), owner, id)),
          handler_(std::forward<Handler>(handler)) {
        auto slot = asio::get_associated_cancellation_slot(handler_);
        if (slot.is_connected()) slot.template emplace<CancelWait>(owner, id);
    }

    Waiter(Waiter&& other) noexcept
        : work_(std::move(other.work_)), ticket_(std::move(other.ticket_)), handler_(std::move(other.handler_)) {}

    // any_completion_handler's own move assignment wraps the source in a new
    // handler (Asio 1.81), so swap instead.
    Waiter& operator=(Waiter&& other) noexcept {
        if (this != &other) {
            asio::any_completion_handler<void(Args...)> taken(std::move(other.handler_));
            handler_.swap(taken);
            work_ = std::move(other.work_);
            ticket_ = std::move(other.ticket_);
        }
        return *this;
    }

    // Never call with a primitive's lock held: submitting may destroy the handler
    // at once (its executor shut down), which may run arbitrary destructors.
    //
    // The outstanding work travels with the submitted function and ends where that runs (or
    // where its context destroys it): once submitted, the handler may run and the last owner of
    // its context go away before this call returns, so the completer keeps nothing of it.
    void complete(Args... args) && {
        ticket_ = {};
        // Both carry the never-blocking requirement fixed at construction.
        auto via = asio::prefer(work_, asio::execution::outstanding_work.untracked);
        via.execute([work = std::move(work_), handler = std::move(handler_), ... args = std::move(args)]() mutable {
            std::move(handler)(std::move(args)...);
        });
    }

private:
    template <class Executor>
    static ParkedWaits::Ticket park_with(const Executor& executor, const std::shared_ptr<WaitOwner>& owner,
                                         std::uint64_t id) {
        if constexpr (asio::can_query<const Executor&, asio::execution::context_t>::value) {
            return ParkedWaits::park(asio::query(executor, asio::execution::context), owner, id);
        } else {
            return {};
        }
    }

    asio::any_completion_executor work_;
    ParkedWaits::Ticket ticket_;
    asio::any_completion_handler<void(Args...)> handler_;
};

// Parked waits of one kind, in arrival order. Not synchronised: the owner's lock guards it.
template <class Signature, class Extra = std::monostate>
class WaitQueue {
public:
    struct Entry {
        std::uint64_t id;
        Waiter<Signature> waiter;
        Extra extra;
    };

    template <class Handler>
    void park(Handler&& handler, const std::shared_ptr<WaitOwner>& owner, Extra extra = {}) {
        auto id = next_wait_id();
        entries_.push_back(Entry{id, Waiter<Signature>(std::forward<Handler>(handler), owner, id),
                                 std::move(extra)});
    }

    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] Entry& front() noexcept { return entries_.front(); }

    std::optional<Entry> pop_front() {
        if (entries_.empty()) return std::nullopt;
        std::optional<Entry> entry(std::move(entries_.front()));
        entries_.pop_front();
        return entry;
    }

    std::optional<Entry> take(std::uint64_t id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->id == id) {
                std::optional<Entry> entry(std::move(*it));
                entries_.erase(it);
                return entry;
            }
        }
        return std::nullopt;
    }

    std::deque<Entry> take_all() noexcept { return std::exchange(entries_, {}); }

    template <class Predicate>
    std::deque<Entry> take_if(Predicate predicate) {
        std::deque<Entry> taken;
        std::deque<Entry> kept;
        for (auto& entry : entries_) (predicate(entry) ? taken : kept).push_back(std::move(entry));
        entries_ = std::move(kept);
        return taken;
    }

private:
    std::deque<Entry> entries_;
};

}  // namespace vantrel::rt::detail
