#include "subsystems/tov/agent/session.h"

namespace vantrel::tov {

AgentSessionFolders& agent_session_folders() {
    static AgentSessionFolders table;
    return table;
}

boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext, WsStream&, AgentAppState,
                                                          ShutdownReceiver&) {
    // Sessions with the agent program are served by the agent module once it is wired in.
    co_return make_error("agent sessions are not available");
}

}  // namespace vantrel::tov
