// Graceful shutdown of the server: the process-wide shutdown and completion flags, the
// trigger handed to the HTTP server, and the one-time closing of every connection.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "runtime/watch.h"

namespace vantrel::tov {

void install_shutdown_sender(rt::WatchSender<bool> sender);
// Sets the shutdown flag and closes every connection (once per process). Never fails.
void request_server_shutdown();
// Completes once the shutdown flag changes or its channel closes, after draining the connections.
boost::asio::awaitable<void> shutdown_signal(rt::WatchReceiver<bool> receiver, int pid);
// Runs close_all_connections exactly once per process.
void drain_connections();

void install_completion_sender(rt::WatchSender<bool> sender);
void signal_server_completion();
boost::asio::awaitable<void> wait_for_server_completion();

}  // namespace vantrel::tov
