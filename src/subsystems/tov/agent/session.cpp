#include "subsystems/tov/agent/session.h"

namespace vantrel::tov {

boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext, WsStreamPtr, AgentAppState,
                                                          ShutdownReceiver) {
    // Sessions with the agent program are served by the agent module once it is wired in.
    co_return make_error("agent sessions are not available");
}

}  // namespace vantrel::tov
