// The handlers behind the HTTP routes of the local server; the operation table (operations.h)
// names which route each one serves.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/server/http/responses.h"
#include "subsystems/tov/server/http/router.h"
#include "subsystems/tov/server/operations.h"

namespace vantrel::tov {

class TovServer;

// Runs the handler of a matched HTTP (not WebSocket) route.
boost::asio::awaitable<HttpResponse> handle_http_route(TovServer& server, RouteMatch route, HttpRequest request,
                                                       AgentAppState state);

boost::asio::awaitable<HttpResponse> http_debug_ping(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ready(HttpCall call);
boost::asio::awaitable<HttpResponse> http_pco(HttpCall call);
boost::asio::awaitable<HttpResponse> http_call(HttpCall call);
boost::asio::awaitable<HttpResponse> http_artifact_file(HttpCall call);
boost::asio::awaitable<HttpResponse> http_file(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_text(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_bytes(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_download(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_open(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_save(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_save_raw(HttpCall call);
boost::asio::awaitable<HttpResponse> http_ifs_remove(HttpCall call);

}  // namespace vantrel::tov
