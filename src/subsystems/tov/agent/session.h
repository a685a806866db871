// One agent session on an "/agent" socket, and the table of session folders by client id.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

struct AgentRequestContext {
    std::optional<std::string> server_url;
    std::optional<std::string> cookie;
    std::optional<std::string> client_uuid;
    std::optional<std::string> agent_uuid;
};

struct AgentSessionFolders {
    std::mutex mutex;
    std::map<std::string, std::filesystem::path> folders;
};
AgentSessionFolders& agent_session_folders();
// Drops the session folder of a client page whose session is over.
void forget_session_folder(const std::string& client_uuid);

// Runs one session on the socket until it is over or the shutdown fires. Errors carry a message
// fit to show to the page.
boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext context, WsStreamPtr socket,
                                                          AgentAppState state, ShutdownReceiver shutdown);

}  // namespace vantrel::tov
