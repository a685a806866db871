// One accepted TCP connection of the local server: HTTP/1.1 requests until it closes, or
// until a request upgrades it to one of the four WebSocket endpoints.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/server/http/http_connections.h"

namespace vantrel::tov {

struct ServerContext {
    ServerContext(AgentAppState s, boost::asio::any_io_executor p) : state(std::move(s)), pool(std::move(p)) {}
    AgentAppState state;
    boost::asio::any_io_executor pool;  // where request tasks of the sockets run
    HttpConnections connections;
};

boost::asio::awaitable<void> run_http_session(boost::asio::ip::tcp::socket socket,
                                              std::shared_ptr<ServerContext> context);

}  // namespace vantrel::tov
