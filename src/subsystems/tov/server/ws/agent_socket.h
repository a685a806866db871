// "/agent": one AI agent session for a client page that holds a "/ws" socket.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/fields.hpp>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "base/url/origin.h"
#include "subsystems/tov/connection/socket.h"
#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

class TovServer;

// The first value of a header as text; absent when missing, when it holds a byte other than
// visible ASCII or tab, or when it is blank.
std::optional<std::string> header_value_text(const boost::beast::http::fields& headers, std::string_view name);

using url::server_url_from_origin;

struct AgentRefusal {
    unsigned status;
    std::string body;
};

// Checks the query and the client id of GET "/agent" and builds the session's context.
// `clients` are the pages' connections, among which the client id must be.
std::variant<AgentRefusal, AgentRequestContext> admit_agent_request(const ConnectionTables<Shutdown>& clients,
                                                                    std::string_view query,
                                                                    const boost::beast::http::fields& headers);

boost::asio::awaitable<void> handle_agent_socket(TovServer& server, WsStreamPtr ws, AgentRequestContext context,
                                                 AgentAppState state);

}  // namespace vantrel::tov
