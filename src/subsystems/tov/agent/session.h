// One agent session on an "/agent" socket.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

// Runs one session on the socket until it is over or the shutdown fires. Errors carry a message
// fit to show to the page.
boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext context, WsStreamPtr socket,
                                                          AgentAppState state, ShutdownReceiver shutdown);

}  // namespace vantrel::tov
