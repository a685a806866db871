/*
 * Wakes parked waits in bulk and counts each notify_all() in a generation number, which tells a
 * late wait that it missed one. Entries are taken out under mutex_ and completed after it is
 * released.
 */
#include "runtime/notify.h"

#include <deque>

namespace vantrel::rt {
namespace detail {

void NotifyState::notify_all() {
    std::deque<WaitQueue<Signature>::Entry> woken;
    {
        std::lock_guard lock(mutex_);
        // The count and the queue change under one lock, so a wait is either parked in time to be
        // taken or sees the new number. Armed at 4, a wait started after this step reads 5 and
        // completes at once.
        ++generation_;
        woken = waits_.take_all();
    }
    for (auto& w : woken) std::move(w.waiter).complete({});
}

void NotifyState::close() {
    std::deque<WaitQueue<Signature>::Entry> aborted;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        aborted = waits_.take_all();
    }
    for (auto& w : aborted) std::move(w.waiter).complete(asio::error::operation_aborted);
}

std::uint64_t NotifyState::generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

void NotifyState::cancel_wait(std::uint64_t id) {
    if (auto w = take(id)) std::move(w->waiter).complete(asio::error::operation_aborted);
}

void NotifyState::drop_wait(std::uint64_t id) { take(id); }

std::optional<WaitQueue<NotifyState::Signature>::Entry> NotifyState::take(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return waits_.take(id);
}

}  // namespace detail

Notify::Notify() : state_(std::make_shared<detail::NotifyState>()) {}

Notify::~Notify() { state_->close(); }

void Notify::notify_all() { state_->notify_all(); }

Notify::Armed Notify::arm() const { return Armed(state_, state_->generation()); }

}  // namespace vantrel::rt
