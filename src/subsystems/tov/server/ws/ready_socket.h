// "/ready": clients wait here until the environment announces readiness ("on_ready"), or
// the server shuts down.
#pragma once

#include <cstddef>

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"
#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

// Why a "/ready" waiter is released.
enum class ReadySignal { notified, server_shutdown };

class TovServer;

boost::asio::awaitable<void> handle_ready_socket(ConnectionTables<ReadySignal>& waiters, WsStreamPtr ws);

// Sends "on_ready" to every waiter registered when it starts, releases them, and returns
// how many there were. Never fails.
std::size_t notify_ready_waiters(ConnectionTables<ReadySignal>& waiters);

}  // namespace vantrel::tov
