// One accepted TCP connection of the local server: HTTP/1.1 requests until it closes, or
// until a request upgrades it to one of the four WebSocket endpoints.
#pragma once

#include <functional>
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/server/http/http_connections.h"

namespace vantrel::tov {

// Gives the executor for a new connection: the runtime's workers, in turn.
using ExecutorSource = std::function<boost::asio::any_io_executor()>;

class TovServer;

struct ServerContext {
    ServerContext(TovServer& v, AgentAppState s, ExecutorSource e)
        : server(v), state(std::move(s)), next_executor(std::move(e)) {}
    TovServer& server;
    AgentAppState state;
    ExecutorSource next_executor;
    HttpConnections connections;
};

boost::asio::awaitable<void> run_http_session(boost::asio::ip::tcp::socket socket,
                                              std::shared_ptr<ServerContext> context);

}  // namespace vantrel::tov
