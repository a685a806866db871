// The route table of the local server: HTTP routes and WebSocket routes. Paths match exactly,
// segment by segment; "{artifact}" is one non-empty segment.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <boost/beast/http/verb.hpp>

#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

enum class RouteId {
    debug_ping, api_pco, api_file, api_ready, api_call, api_ifs, api_ifs_file, api_ifs_bin, api_ifs_download,
    api_ifs_open, api_ifs_save, api_ifs_save_raw, api_ifs_remove, api_artifact, ws, agent, mcp, ready
};

struct Route {
    boost::beast::http::verb method;
    std::string_view path;
    RouteId id;
    // What a WebSocket route runs; null for an HTTP route.
    const SocketEndpoint* socket = nullptr;
};

inline constexpr auto kRoutes = std::to_array<Route>({
    {boost::beast::http::verb::get, "/debug/ping", RouteId::debug_ping},
    {boost::beast::http::verb::get, "/api/pco", RouteId::api_pco},
    {boost::beast::http::verb::get, "/api/file", RouteId::api_file},
    {boost::beast::http::verb::get, "/api/ready", RouteId::api_ready},
    {boost::beast::http::verb::post, "/api/call", RouteId::api_call},
    {boost::beast::http::verb::post, "/api/ifs", RouteId::api_ifs},
    {boost::beast::http::verb::post, "/api/ifs/file", RouteId::api_ifs_file},
    {boost::beast::http::verb::post, "/api/ifs/bin", RouteId::api_ifs_bin},
    {boost::beast::http::verb::post, "/api/ifs/download", RouteId::api_ifs_download},
    {boost::beast::http::verb::post, "/api/ifs/open", RouteId::api_ifs_open},
    {boost::beast::http::verb::post, "/api/ifs/save", RouteId::api_ifs_save},
    {boost::beast::http::verb::post, "/api/ifs/save_raw", RouteId::api_ifs_save_raw},
    {boost::beast::http::verb::post, "/api/ifs/remove", RouteId::api_ifs_remove},
    {boost::beast::http::verb::get, "/api/artifacts/{artifact}", RouteId::api_artifact},
    {boost::beast::http::verb::get, "/ws", RouteId::ws, &kClientSocket},
    {boost::beast::http::verb::get, "/agent", RouteId::agent, &kAgentSocket},
    {boost::beast::http::verb::get, "/mcp", RouteId::mcp, &kMcpSocket},
    {boost::beast::http::verb::get, "/ready", RouteId::ready, &kReadySocket},
});

struct RouteMatch {
    enum class Outcome { found, not_found, method_not_allowed };
    Outcome outcome = Outcome::not_found;
    RouteId id = RouteId::debug_ping;
    std::string param;  // "{artifact}", percent-decoded (bytes, not yet checked as UTF-8)
    std::string allow;  // methods the path accepts, for 405 answers
    bool head = false;  // HEAD on a GET route: the answer goes without its body
    const SocketEndpoint* socket = nullptr;  // a WebSocket route's endpoint
};

// `path` is the request target without its query.
RouteMatch match_route(boost::beast::http::verb method, std::string_view path);

}  // namespace vantrel::tov
