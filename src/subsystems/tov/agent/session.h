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
#include "subsystems/tov/server/registry/connection_registry.h"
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

// Runs one session on the socket until it is over; the socket and the shutdown receiver are
// lent for the whole session. Errors carry a message fit to show to the page.
boost::asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext context, WsStream& socket,
                                                          AgentAppState state, ShutdownReceiver& shutdown);

}  // namespace vantrel::tov
