#include "subsystems/tov/agent/session.h"

namespace vantrel::tov {

AgentSessionFolders& agent_session_folders() {
    static AgentSessionFolders table;
    return table;
}

void forget_session_folder(const std::string& client_uuid) {
    auto& table = agent_session_folders();
    std::lock_guard lock(table.mutex);
    table.folders.erase(client_uuid);
}

boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext, WsStreamPtr, AgentAppState,
                                                          ShutdownReceiver) {
    // Sessions with the agent program are served by the agent module once it is wired in.
    co_return make_error("agent sessions are not available");
}

}  // namespace vantrel::tov
