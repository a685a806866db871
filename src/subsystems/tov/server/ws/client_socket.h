// "/ws": the socket of a client page. The page gets its connection id in an "init"
// message, sends requests in envelopes and gets one reply per request, and answers the
// MCP bridge's requests with "client/response" frames.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/text/uuid.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/server/models/ws_envelope.h"
#include "subsystems/tov/connection/socket.h"
#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

class TovServer;

// Runs one upgraded "/ws" connection until it ends.
// Request tasks run on the connection's strand, concurrently with each other and with the
// connection (their blocking work goes to the blocking pool).
boost::asio::awaitable<void> handle_ws_socket(TovServer& server, WsStreamPtr ws);

// Runs one request and queues exactly one reply on `sender` (none when aborted first).
boost::asio::awaitable<void> dispatch_ws_request(TovServer& server, std::string id, WsRequest request,
                                                 OutgoingSender sender, Uuid conn_id);

// {"value":V,"id":I}
std::string ws_reply(const json::Value& value, std::string_view id);
std::string ws_error_reply(std::string_view error, std::string_view id);

}  // namespace vantrel::tov
