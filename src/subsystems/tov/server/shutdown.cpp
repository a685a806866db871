/*
 * Brings the server down through two flags: one asks for the stop, the other reports that the
 * server has ended. A direct request and the coroutine that watches the stop flag both lead to the
 * same drain, and whichever arrives first closes the connections.
 */
#include "subsystems/tov/server/shutdown.h"

#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/tov_server.h"
#include "subsystems/tov/server/ws/close_connections.h"

namespace vantrel::tov {

void request_server_shutdown(TovServer& server) {
    log::info(kServerLog, fmt::format("TOV_SERVER_SHUTDOWN: requested pid={}", ::getpid()));
    // The flag goes out before the connections are closed, so those who watch it learn of the stop
    // even if the drain has already run.
    server.shutdown.send(true);
    drain_connections(server);
}

boost::asio::awaitable<void> shutdown_signal(TovServer& server, rt::WatchReceiver<bool> receiver, int pid) {
    // Either a change or a closed channel ends the wait; the value is not looked at.
    [[maybe_unused]] auto [ec] =
        co_await receiver.async_changed(boost::asio::as_tuple(boost::asio::use_awaitable));
    log::info(kServerLog, fmt::format("TOV_SERVER_INIT: shutdown pid={}", pid));
    drain_connections(server);
}

void drain_connections(TovServer& server) {
    // A later caller returns here at once.
    if (!server.drain.start()) return;
    log::info(kServerLog, "TOV_SERVER_SHUTDOWN: draining connections");
    close_all_connections(server);
}

void signal_server_completion(TovServer& server) { server.completion.send(true); }

boost::asio::awaitable<void> wait_for_server_completion(TovServer& server) {
    // Subscribing comes before the value is read: a completion set earlier shows in the value, and
    // one set in between still counts as a change.
    auto receiver = server.completion.subscribe();
    if (receiver.value()) co_return;
    auto [ec] = co_await receiver.async_changed(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (ec == rt::error::closed) log::warn(kServerLog, "TOV_SERVER_TASK: completion channel closed unexpectedly");
}

}  // namespace vantrel::tov
