/*
 * Implements the lock's grant, hand-over and close on a state object shared by the mutex and its
 * non-empty guards. Queue and flags change under mutex_, while waiters are completed or destroyed
 * after it is released, because a guard dropped on the way calls unlock() and takes mutex_ again.
 */
#include "runtime/mutex.h"

#include <deque>

namespace vantrel::rt {
namespace detail {

std::optional<AsyncMutex::Guard> AsyncMutexState::try_lock() {
    {
        std::lock_guard lock(mutex_);
        if (locked_ || !waits_.empty()) return std::nullopt;
        locked_ = true;
    }
    return make_guard();
}

// With A holding and B, then C parked, A's unlock pops B and leaves locked_ true, B's does the
// same for C, and C's finds no one and clears it.
void AsyncMutexState::unlock() {
    std::optional<WaitQueue<Signature>::Entry> next;
    {
        std::lock_guard lock(mutex_);
        next = waits_.pop_front();
        // Handed over directly: the lock stays taken and nobody can jump the queue.
        if (!next) locked_ = false;
    }
    if (next) std::move(next->waiter).complete({}, make_guard());
}

void AsyncMutexState::close() {
    std::deque<WaitQueue<Signature>::Entry> aborted;
    {
        std::lock_guard lock(mutex_);
        // locked_ stays as it is: a guard still out keeps this state alive and unlocks it later,
        // finding an empty queue.
        open_ = false;
        aborted = waits_.take_all();
    }
    for (auto& w : aborted) std::move(w.waiter).complete(asio::error::operation_aborted, Guard());
}

void AsyncMutexState::cancel_wait(std::uint64_t id) {
    if (auto w = take(id)) std::move(w->waiter).complete(asio::error::operation_aborted, Guard());
}

void AsyncMutexState::drop_wait(std::uint64_t id) { take(id); }

std::optional<WaitQueue<AsyncMutexState::Signature>::Entry> AsyncMutexState::take(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return waits_.take(id);
}

}  // namespace detail

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        unlock();
        state_ = std::move(other.state_);
    }
    return *this;
}

void AsyncMutex::Guard::unlock() {
    // Emptying state_ first makes a second unlock a no-op, and the local pointer keeps the state
    // alive during the call.
    if (auto state = std::move(state_)) state->unlock();
}

AsyncMutex::AsyncMutex() : state_(std::make_shared<detail::AsyncMutexState>()) {}

AsyncMutex::~AsyncMutex() { state_->close(); }

std::optional<AsyncMutex::Guard> AsyncMutex::try_lock() { return state_->try_lock(); }

}  // namespace vantrel::rt
