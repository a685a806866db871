// The handlers behind the HTTP routes of the local server.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/server/http/responses.h"
#include "subsystems/tov/server/http/router.h"

namespace vantrel::tov {

// Runs the handler of a matched HTTP (not WebSocket) route.
boost::asio::awaitable<HttpResponse> handle_http_route(RouteMatch route, HttpRequest request, AgentAppState state);

HttpResponse http_debug_ping();
HttpResponse http_ready(std::string_view query);

}  // namespace vantrel::tov
