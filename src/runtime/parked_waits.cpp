/*
 * Keeps, for each execution context, a table of the waits parked on its behalf, so that shutting
 * the context down can destroy their handlers. park() adds an entry and returns a ticket that
 * removes it again; the ticket holds a plain pointer to the service and must not outlive it.
 */
#include "runtime/parked_waits.h"

#include <atomic>
#include <utility>
#include <vector>

namespace vantrel::rt::detail {

std::uint64_t next_wait_id() noexcept {
    static std::atomic<std::uint64_t> last{0};
    // fetch_add returns the old value, so ids start at 1; uniqueness needs atomicity but no
    // ordering.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

asio::execution_context::id ParkedWaits::id;

ParkedWaits::ParkedWaits(asio::execution_context& context) : service(context) {}

ParkedWaits::Ticket::Ticket(Ticket&& other) noexcept
    : service_(std::exchange(other.service_, nullptr)), key_(other.key_) {}

ParkedWaits::Ticket& ParkedWaits::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        if (service_) service_->remove(key_);
        service_ = std::exchange(other.service_, nullptr);
        key_ = other.key_;
    }
    return *this;
}

ParkedWaits::Ticket::~Ticket() {
    if (service_) service_->remove(key_);
}

ParkedWaits::Ticket ParkedWaits::park(asio::execution_context& context,
                                      std::weak_ptr<WaitOwner> owner, std::uint64_t wait_id) {
    auto& self = asio::use_service<ParkedWaits>(context);
    std::lock_guard lock(self.mutex_);
    if (self.shut_down_) return {};
    auto key = ++self.next_key_;
    self.parked_.emplace(key, Entry{std::move(owner), wait_id});
    return Ticket(&self, key);
}

void ParkedWaits::remove(std::uint64_t key) noexcept {
    std::lock_guard lock(mutex_);
    // After shutdown() has cleared the table the key is gone, and erasing it does nothing.
    parked_.erase(key);
}

void ParkedWaits::shutdown() {
    // Drop the waits outside our lock: destroying a handler may destroy a
    // coroutine frame whose primitives unregister other waits.
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        shut_down_ = true;
        dropped.reserve(parked_.size());
        for (auto& [key, entry] : parked_) dropped.push_back(std::move(entry));
        parked_.clear();
    }
    for (auto& entry : dropped) {
        // The entry does not keep its primitive alive: an expired owner is skipped, and a live one
        // is held until drop_wait returns.
        if (auto owner = entry.owner.lock()) owner->drop_wait(entry.wait_id);
    }
}

}  // namespace vantrel::rt::detail
