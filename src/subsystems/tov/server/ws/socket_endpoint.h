// A socket route of the local server: it admits an upgrade request, then runs the upgraded
// connection; its connection tables are what the shutdown closes and whose loops it waits for.
//
// Adding an endpoint means one file that defines its SocketEndpoint (with ConnectionTables and
// the socket wrapper of the connection layer), its declaration below, and its line in the route
// table (router.h) under a RouteId of its own.
#pragma once

#include <functional>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"
#include "subsystems/tov/server/http/responses.h"

namespace vantrel::tov {

class TovServer;

struct UpgradeRequest {
    TovServer& server;
    const HttpRequest& request;
    // The request came from a browser page (it has an Origin or a Referer).
    bool from_browser;
    const AgentAppState& state;
};

// Runs one upgraded connection until it ends.
using SocketRun = std::function<boost::asio::awaitable<void>(WsStreamPtr)>;
// The answer that refuses the upgrade, or the run of the admitted connection.
using SocketAdmission = std::variant<HttpResponse, SocketRun>;

struct SocketEndpoint {
    SocketAdmission (*admit)(const UpgradeRequest& upgrade);
    EndpointTables& (*tables)(TovServer& server);
};

extern const SocketEndpoint kClientSocket;  // "/ws"
extern const SocketEndpoint kAgentSocket;   // "/agent"
extern const SocketEndpoint kMcpSocket;     // "/mcp"
extern const SocketEndpoint kReadySocket;   // "/ready"

// The tables of every socket route, in the order of the route table.
std::vector<EndpointTables*> socket_endpoint_tables(TovServer& server);

}  // namespace vantrel::tov
