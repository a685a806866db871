// The one object that ties the start of the system, the reveal of the main window and
// the shutdown at exit together. Flags are set at most once and never cleared.
#pragma once

#include <atomic>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "runtime/mutex.h"
#include "system/subsystem/subsystem_manager.h"

namespace vantrel::boot {

// The subsystem manager behind the async lock that guards it: whoever starts or stops
// the system holds the lock for the whole sequence.
class SystemLock {
public:
    explicit SystemLock(std::unique_ptr<system::SubsystemManager> manager) : manager_(std::move(manager)) {}

    class Locked {
    public:
        Locked(rt::AsyncMutex::Guard guard, system::SubsystemManager* manager)
            : guard_(std::move(guard)), manager_(manager) {}
        [[nodiscard]] system::SubsystemManager* operator->() const { return manager_; }
        [[nodiscard]] system::SubsystemManager* get() const { return manager_; }
        void unlock() {
            manager_ = nullptr;
            guard_.unlock();
        }

    private:
        rt::AsyncMutex::Guard guard_;
        system::SubsystemManager* manager_;
    };

    // Waits as long as it takes.
    boost::asio::awaitable<Locked> lock();

private:
    rt::AsyncMutex mutex_;
    std::unique_ptr<system::SubsystemManager> manager_;
};

struct BootCoordinator {
    explicit BootCoordinator(std::unique_ptr<system::SubsystemManager> manager) : system_lock(std::move(manager)) {}

    rt::AsyncMutex reveal_lock;
    SystemLock system_lock;
    std::atomic<bool> start_requested{false};
    std::atomic<bool> main_interface_ready{false};
    std::atomic<bool> system_running{false};
    std::atomic<bool> startup_failed{false};
    std::atomic<bool> main_revealed{false};
    std::atomic<bool> shutdown_started{false};
    std::atomic<bool> shutdown_finished{false};
};

}  // namespace vantrel::boot
