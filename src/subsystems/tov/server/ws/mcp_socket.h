// "/mcp": an MCP server program sends one tool request for a client page; it is forwarded
// to that page's "/ws" socket under a fresh request id, and the page's answer is sent back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/server/models/bridge.h"
#include "subsystems/tov/connection/concurrent_map.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"
#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

class TovServer;

// The "/mcp" requests that wait for their page's answer, by bridge request id.
using BridgeResponseSender = rt::OneshotSender<ClientBridgeResponse>;

boost::asio::awaitable<void> handle_mcp_socket(TovServer& server, WsStreamPtr ws);

// Hands a page's answer to the "/mcp" connection waiting for it; false when none waits.
bool complete_bridge_request(TovServer& server, ClientBridgeResponse response);

}  // namespace vantrel::tov
