// One agent session on an "/agent" socket, from the page's init message to the stop of its
// agent program: the workspace of the page's origin, the login, the agent program and its
// start-up exchange, then the running session until one side ends.
#pragma once

#include <chrono>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_selection.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

struct AgentSessionOptions {
    // How long the agent program may take to create the session's thread.
    std::chrono::steady_clock::duration bootstrap_limit = std::chrono::seconds(300);
    LoginSelectionOptions login;
};

// Runs one session on the socket until it is over or the shutdown fires. Errors carry a message
// fit to show to the page. Once the agent program is started it is stopped (its whole process
// group killed and reaped) before this returns, whatever ended the session.
// `registry` outlives the session.
boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext context, WsStreamPtr socket,
                                                          AgentAppState state, AgentRegistry& registry,
                                                          ShutdownReceiver shutdown,
                                                          AgentSessionOptions options = {});

}  // namespace vantrel::tov
