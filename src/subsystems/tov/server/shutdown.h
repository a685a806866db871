// Graceful shutdown of the server: the shutdown and completion flags of the server object, and
// the one-time closing of every connection.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "runtime/watch.h"

namespace vantrel::tov {

class TovServer;

// Sets the shutdown flag and closes every connection (once per server). Never fails.
void request_server_shutdown(TovServer& server);
// Completes once the shutdown flag changes or its channel closes, after draining the connections.
boost::asio::awaitable<void> shutdown_signal(TovServer& server, rt::WatchReceiver<bool> receiver, int pid);
// Runs close_all_connections exactly once per server.
void drain_connections(TovServer& server);

void signal_server_completion(TovServer& server);
boost::asio::awaitable<void> wait_for_server_completion(TovServer& server);

}  // namespace vantrel::tov
