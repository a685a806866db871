// "/ready": clients wait here until the environment announces readiness ("on_ready"), or
// the server shuts down.
#pragma once

#include <cstddef>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/text/uuid.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

boost::asio::awaitable<void> handle_ready_socket(WsStreamPtr ws);

// Sends "on_ready" to every waiter registered when it starts, releases them, and returns
// how many there were. Never fails.
std::size_t notify_ready_waiters();

// The shutdown's one look at the waiters: the ids registered so far. A waiter that registers
// later is not among them and closes itself.
std::vector<Uuid> ready_waiters_for_shutdown();

}  // namespace vantrel::tov
