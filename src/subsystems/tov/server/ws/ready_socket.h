// "/ready": clients wait here until the environment announces readiness ("on_ready"), or
// the server shuts down.
#pragma once

#include <cstddef>

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/server/ws/socket.h"

namespace vantrel::tov {

boost::asio::awaitable<void> handle_ready_socket(WsStreamPtr ws);

// Sends "on_ready" to every waiter registered when it starts, releases them, and returns
// how many there were. Never fails.
std::size_t notify_ready_waiters();

}  // namespace vantrel::tov
