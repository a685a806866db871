// Parked waits and the execution contexts they belong to.
//
// A wait on one of our primitives is parked in the primitive's shared state, not in
// an Asio queue, and its handler often owns a coroutine frame that in turn owns the
// primitive. When an execution context shuts down, Asio destroys the handlers it
// holds; ParkedWaits does the same for ours, so the coroutine frames of dropped
// tasks are destroyed (and their resources released) instead of leaking in a cycle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <boost/asio/execution_context.hpp>

namespace vantrel::rt::detail {

namespace asio = boost::asio;

// The shared state of a primitive that parks waits.
class WaitOwner : public std::enable_shared_from_this<WaitOwner> {
public:
    virtual ~WaitOwner() = default;

    // Completes the parked wait `id` with operation_aborted, if it is still parked.
    virtual void cancel_wait(std::uint64_t id) = 0;
    // Destroys the parked wait `id` without completing it, if it is still parked.
    virtual void drop_wait(std::uint64_t id) = 0;
};

// A process-wide unique identity for a parked wait.
std::uint64_t next_wait_id() noexcept;

class ParkedWaits final : public asio::execution_context::service {
public:
    static asio::execution_context::id id;

    explicit ParkedWaits(asio::execution_context& context);

    // The registration of one parked wait; releasing it unregisters the wait.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket();

    private:
        friend class ParkedWaits;
        Ticket(ParkedWaits* service, std::uint64_t key) : service_(service), key_(key) {}

        ParkedWaits* service_ = nullptr;
        std::uint64_t key_ = 0;
    };

    // Registers the wait `wait_id` of `owner` with `context`. Once the context has
    // shut down, nothing is registered (an empty ticket is returned).
    static Ticket park(asio::execution_context& context, std::weak_ptr<WaitOwner> owner,
                       std::uint64_t wait_id);

private:
    struct Entry {
        std::weak_ptr<WaitOwner> owner;
        std::uint64_t wait_id;
    };

    void shutdown() override;
    void remove(std::uint64_t key) noexcept;

    std::mutex mutex_;
    bool shut_down_ = false;
    std::uint64_t next_key_ = 0;
    std::unordered_map<std::uint64_t, Entry> parked_;
};

}  // namespace vantrel::rt::detail
