#include "subsystems/tov/server/shutdown.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "subsystems/tov/connection/drain.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/ws/close_connections.h"

namespace vantrel::tov {

namespace {

// A sender slot that is set at most once and never cleared.
class SenderSlot {
public:
    void install(rt::WatchSender<bool> sender) {
        std::call_once(once_, [&] {
            sender_.emplace(std::move(sender));
            installed_.store(true, std::memory_order_release);
        });
    }
    rt::WatchSender<bool>* get() {
        return installed_.load(std::memory_order_acquire) ? &*sender_ : nullptr;
    }

private:
    std::once_flag once_;
    std::atomic<bool> installed_{false};
    std::optional<rt::WatchSender<bool>> sender_;
};

SenderSlot& shutdown_slot() {
    static SenderSlot slot;
    return slot;
}
SenderSlot& completion_slot() {
    static SenderSlot slot;
    return slot;
}
}  // namespace

void install_shutdown_sender(rt::WatchSender<bool> sender) { shutdown_slot().install(std::move(sender)); }

void request_server_shutdown() {
    log::info(kServerLog, fmt::format("TOV_SERVER_SHUTDOWN: requested pid={}", ::getpid()));
    if (auto* sender = shutdown_slot().get()) sender->send(true);
    drain_connections();
}

boost::asio::awaitable<void> shutdown_signal(rt::WatchReceiver<bool> receiver, int pid) {
    // Either a change or a closed channel ends the wait; the value is not looked at.
    [[maybe_unused]] auto [ec] =
        co_await receiver.async_changed(boost::asio::as_tuple(boost::asio::use_awaitable));
    log::info(kServerLog, fmt::format("TOV_SERVER_INIT: shutdown pid={}", pid));
    drain_connections();
}

void drain_connections() {
    if (!start_draining()) return;
    log::info(kServerLog, "TOV_SERVER_SHUTDOWN: draining connections");
    close_all_connections();
}

void install_completion_sender(rt::WatchSender<bool> sender) { completion_slot().install(std::move(sender)); }

void signal_server_completion() {
    if (auto* sender = completion_slot().get()) sender->send(true);
}

boost::asio::awaitable<void> wait_for_server_completion() {
    auto* sender = completion_slot().get();
    if (sender == nullptr) {
        log::warn(kServerLog, "TOV_SERVER_TASK: completion signal not configured");
        co_return;
    }
    auto receiver = sender->subscribe();
    if (receiver.value()) co_return;
    auto [ec] = co_await receiver.async_changed(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (ec == rt::error::closed) log::warn(kServerLog, "TOV_SERVER_TASK: completion channel closed unexpectedly");
}

}  // namespace vantrel::tov
