/*
 * Waits for the async lock, then returns the manager bundled with the guard that keeps others out.
 */
#include "bin/vantrel/boot/boot_coordinator.h"

#include <boost/asio/use_awaitable.hpp>

namespace vantrel::boot {

boost::asio::awaitable<SystemLock::Locked> SystemLock::lock() {
    rt::AsyncMutex::Guard guard = co_await mutex_.async_lock(boost::asio::use_awaitable);
    co_return Locked(std::move(guard), manager_.get());
}

}  // namespace vantrel::boot
